// The widget layer's colours (0x00BBGGRR, or 0x80000000 | system colour
// index) as GDI colours.
#pragma once

#include "lcl/win32/windows_api.h"

#include "lcl/controls.h"

namespace lcl::win32 {

// `fallback` is the system colour index that clDefault stands for.
inline int SystemColorIndex(TColor color, int fallback) {
  if (color == clDefault) return fallback;
  if ((color & 0xFF000000u) == 0x80000000u) return static_cast<int>(color & 0xFFu);
  return -1;
}

inline COLORREF ToColorRef(TColor color, int fallback) {
  const int index = SystemColorIndex(color, fallback);
  return index >= 0 ? GetSysColor(index) : static_cast<COLORREF>(color & 0x00FFFFFFu);
}

}  // namespace lcl::win32
