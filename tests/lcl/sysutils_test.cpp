/*
 * Pins down how text becomes a 32-bit integer and how a comma-separated line becomes a list. The
 * conversion cases sit in one table that a single loop walks: an entry with a value must convert
 * to it, and one without must throw EConvertError with the exact message. The list cases compare
 * whole vectors, so item count and order matter too.
 */
#include "lcl/sysutils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ConversionCase {
  std::string text;
  std::optional<int32_t> value;  // nullopt: rejected
};

// 254 zeros and a 7 make 255 characters; the next string has one more zero. Both spell 7, so
// length alone decides.
const std::string k255Digits = std::string(254, '0') + "7";
const std::string k256Digits = std::string(255, '0') + "7";

// The prefixed forms of 1000 agree: $3E8 is 3*256 + 14*16 + 8, and &1750 is 512 + 7*64 + 5*8. A
// sign goes before the prefix, so -$10 is -16.
const ConversionCase kConversionCases[] = {
    // leading blanks yes, trailing no
    ConversionCase{"500", 500}, ConversionCase{" 500", 500}, ConversionCase{"\t 500", 500},
    ConversionCase{"500 ", std::nullopt}, ConversionCase{"5 00", std::nullopt},
    ConversionCase{" ", std::nullopt}, ConversionCase{"", std::nullopt},
    ConversionCase{"abc", std::nullopt},
    // signs
    ConversionCase{"+7", 7}, ConversionCase{"-7", -7}, ConversionCase{"- 7", std::nullopt},
    ConversionCase{"+-7", std::nullopt}, ConversionCase{"-", std::nullopt},
    // base prefixes
    ConversionCase{"$3E8", 1000}, ConversionCase{"$3e8", 1000}, ConversionCase{"x3E8", 1000},
    ConversionCase{"X3E8", 1000}, ConversionCase{"0x3E8", 1000}, ConversionCase{"0X3e8", 1000},
    ConversionCase{"&1750", 1000}, ConversionCase{"%1111101000", 1000}, ConversionCase{"-$10", -16},
    ConversionCase{"$", std::nullopt}, ConversionCase{"0x", std::nullopt},
    ConversionCase{"&8", std::nullopt}, ConversionCase{"%2", std::nullopt},
    ConversionCase{"$G", std::nullopt}, ConversionCase{"1E3", std::nullopt},
    ConversionCase{" $ 10", std::nullopt},
    // leading zeros
    ConversionCase{"0500", 500}, ConversionCase{"0", 0}, ConversionCase{"-0", 0},
    // base 10 range
    ConversionCase{"2147483647", 2147483647}, ConversionCase{"2147483648", std::nullopt},
    ConversionCase{"-2147483648", INT32_MIN}, ConversionCase{"-2147483649", std::nullopt},
    ConversionCase{"99999999999999999999", std::nullopt},
    // other bases reach 2^32 - 1 as a bit pattern
    ConversionCase{"$80000000", INT32_MIN}, ConversionCase{"$FFFFFFFF", -1},
    ConversionCase{"$100000000", std::nullopt}, ConversionCase{"&37777777777", -1},
    ConversionCase{"&40000000000", std::nullopt},
    ConversionCase{"%11111111111111111111111111111111", -1},
    ConversionCase{"$00000000000000000001", 1},
    // length limit
    ConversionCase{k255Digits, 7}, ConversionCase{k256Digits, std::nullopt}};

TEST(StrToInt, AcceptsExactlyTheDocumentedForms) {
  for (const ConversionCase& c : kConversionCases) {
    // The quotes make leading and trailing blanks visible in a failure report.
    SCOPED_TRACE('"' + c.text + '"');
    if (c.value) {
      EXPECT_EQ(StrToInt(c.text), *c.value);
      continue;
    }
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared; it repeats
    // the input unchanged, blanks included.
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + c.text + "\" is an invalid integer");
    }
  }
}

TEST(CommaTextItems, SplitsAtCommasKeepingTheLeadingEmptyItem) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(CommaTextItems(",COM1,COM3"), (Items{"", "COM1", "COM3"}));
  // Empty text gives no items at all, while a lone comma gives two empty ones.
  EXPECT_EQ(CommaTextItems(""), Items{});
  EXPECT_EQ(CommaTextItems(","), (Items{"", ""}));
  EXPECT_EQ(CommaTextItems("COM16"), (Items{"COM16"}));
  // Outside quotes a blank separates like a comma. Inside them a comma is kept, and a doubled
  // quote stands for one.
  EXPECT_EQ(CommaTextItems("a b,\"c,d\",\"e\"\"f\""), (Items{"a", "b", "c,d", "e\"f"}));
}

}  // namespace
