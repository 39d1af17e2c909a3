#include "serial/port_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* text;
  const char* name;
};

// Written text -> held name.
constexpr NameCase kNameCases[] = {
    // The usual forms, any case of the prefix.
    {"COM3", "COM3"},
    {"com3", "COM3"},
    {"cOm3", "COM3"},
    {"3", "COM3"},
    // The range is 1..16; everything else is COM1.
    {"COM1", "COM1"},
    {"COM16", "COM16"},
    {"COM17", "COM1"},
    {"COM0", "COM1"},
    {"com0", "COM1"},
    {"COM-3", "COM1"},
    {"COM255", "COM1"},
    // The rest goes through the whole-number conversion: leading blanks,
    // a sign, base prefixes and leading zeros are fine...
    {" 3", "COM3"},
    {"COM 3", "COM3"},
    {"\t12", "COM12"},
    {"+7", "COM7"},
    {"$A", "COM10"},
    {"COMx10", "COM16"},
    {"COM0x0F", "COM15"},
    {"%101", "COM5"},
    {"&17", "COM15"},
    {"COM007", "COM7"},
    // ...but anything it rejects gives COM1.
    {"", "COM1"},
    {"COM", "COM1"},
    {"LPT1", "COM1"},
    {"3 ", "COM1"},
    {"COM3x", "COM1"},
    {"CO3", "COM1"},
    {"\\\\.\\COM3", "COM1"},
    {"COM4294967299", "COM1"},
    // Only the first three characters are a prefix.
    {"COMCOM3", "COM1"},
    // In bases other than 10 the 32-bit pattern counts: $FFFFFFFF is -1.
    {"$FFFFFFFF", "COM1"},
};

TEST(ComPortName, MapsEveryTextIntoCom1ToCom16) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(ComPortName(c.text), c.name) << "text: \"" << c.text << "\"";
  }
}

}  // namespace
