#include "keyboard/x11/byte_keysyms.h"

// The publishing and technical keysym sets hold the typographic marks of
// Windows-1252's 0x80-0x9F; keysym.h leaves them out.
#define XK_PUBLISHING
#define XK_TECHNICAL
#include <X11/keysym.h>

namespace keyboard::x11 {
namespace {

constexpr unsigned long kUnicodeKeysymBase = 0x1000000;

struct Windows1252Extra {
  char32_t code_point;   // 0: the byte is undefined
  unsigned long keysym;  // classic keysym, 0 if the character has none
};

// Windows-1252 bytes 0x80 to 0x9F.
constexpr Windows1252Extra kExtras[32] = {
    {0x20AC, XK_EuroSign},
    {0, 0},
    {0x201A, XK_singlelowquotemark},
    {0x0192, XK_function},
    {0x201E, XK_doublelowquotemark},
    {0x2026, XK_ellipsis},
    {0x2020, XK_dagger},
    {0x2021, XK_doubledagger},
    {0x02C6, 0},
    {0x2030, XK_permille},
    {0x0160, XK_Scaron},
    {0x2039, 0},
    {0x0152, XK_OE},
    {0, 0},
    {0x017D, XK_Zcaron},
    {0, 0},
    {0, 0},
    {0x2018, XK_leftsinglequotemark},
    {0x2019, XK_rightsinglequotemark},
    {0x201C, XK_leftdoublequotemark},
    {0x201D, XK_rightdoublequotemark},
    {0x2022, XK_enfilledcircbullet},
    {0x2013, XK_endash},
    {0x2014, XK_emdash},
    {0x02DC, 0},
    {0x2122, XK_trademark},
    {0x0161, XK_scaron},
    {0x203A, 0},
    {0x0153, XK_oe},
    {0, 0},
    {0x017E, XK_zcaron},
    {0x0178, XK_Ydiaeresis},
};

}  // namespace

std::array<unsigned long, 2> ByteKeysyms(uint8_t byte) {
  // Latin-1 keysyms equal the code point.
  if ((byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0) {
    return {byte, kUnicodeKeysymBase + byte};
  }
  if (byte >= 0x80 && byte <= 0x9F) {
    const Windows1252Extra& extra = kExtras[byte - 0x80];
    if (extra.code_point == 0) return {0, 0};
    const unsigned long unicode = kUnicodeKeysymBase + extra.code_point;
    return extra.keysym != 0 ? std::array<unsigned long, 2>{extra.keysym, unicode}
                             : std::array<unsigned long, 2>{unicode, 0};
  }
  return {0, 0};
}

}  // namespace keyboard::x11
