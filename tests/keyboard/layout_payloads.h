// The payloads users scan, on the keyboard layouts they use: one table for
// every typing test that checks what arrives in a window.
#pragma once

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace keyboard_test {

inline const std::string kLatinUrl =
    "https://shop.example.com/"
    "q?ABCDEFGHIJKLMNOPQRSTUVWXYZ=abcdefghijklmnopqrstuvwxyz&id=0123456789#x";
inline const std::string kGs1 = "(01)04006381333931(17)261231(10)AB-12/x";
inline const std::string kCyrillicAlphabet = "ЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮ: ";
// A marking code (GS1 DataMatrix) as the scanner sends it, its fields of
// variable length ended by GS; and every separator of barcode data (EOT, FS,
// GS, RS, US), which arrive as themselves where the client takes them.
inline const std::string kMarkingCode =
    "0104601234567893215ABCdef\x1d"
    "91EE07\x1d"
    "92xyzXYZ==";
inline constexpr char kSeparators[] = "\x04\x1c\x1d\x1e\x1f";

// Received bytes after an edit-field prefix.
struct Payload {
  const char* name;
  std::string prefix;  // UTF-8, typed with SendText
  std::string bytes;   // Windows-1252, typed with SendKeys
  std::string expected;
};
inline const Payload kPayloads[] = {
    {"Ean13", "", "4006381333931", "4006381333931"},
    {"Code128", "", "AB-12/x.Z_9", "AB-12/x.Z_9"},
    {"Symbols", "", "@[]{}|\\~^", "@[]{}|\\~^"},
    {"CyrillicPrefix", "Скан: ", "]C1 0123", "Скан: ]C1 0123"},
    {"EuroPrefix", "€ ", "12.50\x80", "€ 12.50€"},
    // A QR code's URL with all 52 Latin letters: more different characters
    // than there are spare keycodes, for a layout without Latin letters.
    {"LatinUrl", "", kLatinUrl, kLatinUrl},
    {"Gs1", "", kGs1, kGs1},
    // 26 different Cyrillic letters: more than the spare keycodes where no
    // group has them, so keys are rebound within the text.
    {"CyrillicAlphabetPrefix", kCyrillicAlphabet, "1", kCyrillicAlphabet + "1"},
};

// X11 only: 60 different characters that no layout below has (Greek and
// Armenian letters), on every level of the spare keycodes (more than the
// keycodes, fewer than their levels), then the same backwards.
inline const std::string kSixtyWithoutKeys =
    "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρςστυφχψωաբգդեզէըթժի";
inline const std::string kSixtyBackwards =
    "իժթըէզեդգբաωψχφυτσςρποξνμλκιθηζεδγβαΩΨΧΦΥΤΣΡΠΟΞΝΜΛΚΙΘΗΖΕΔΓΒΑ";
inline const Payload kX11Payloads[] = {
    {"SixtyWithoutKeys", kSixtyWithoutKeys, "1", kSixtyWithoutKeys + "1"},
    {"SixtyWithoutKeysBackwards", kSixtyBackwards, "2", kSixtyBackwards + "2"},
};

// Every payload for the X11 typing tests.
inline std::vector<Payload> X11Payloads() {
  std::vector<Payload> payloads(std::begin(kPayloads), std::end(kPayloads));
  payloads.insert(payloads.end(), std::begin(kX11Payloads), std::end(kX11Payloads));
  return payloads;
}

// An XKB layout list as setxkbmap takes it.
struct Layout {
  const char* name;
  const char* layouts;
  const char* variants;
};
inline const Layout kLayouts[] = {
    {"Us", "us", ""},           {"German", "de", ""},
    {"French", "fr", ""},       {"RussianWithUs", "ru,us", ""},
    {"Dvorak", "us", "dvorak"}, {"UsWithRussian", "us,ru", ""},
};

inline void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.name;
}

}  // namespace keyboard_test
