/*
 * Fits a window by treating each axis on its own, moving it but leaving its size alone.
 */
#include "lcl/placement.h"

#include <algorithm>

namespace lcl {

namespace {

int FitAlong(int start, int size, int area_start, int area_size) {
  // A larger size would put clamp's upper bound below its lower one, which is undefined.
  if (size >= area_size) return area_start;
  return std::clamp(start, area_start, area_start + area_size - size);
}

}  // namespace

TRect FitInWorkArea(const TRect& window, const TRect& work_area) {
  TRect placed = window;
  placed.left = FitAlong(window.left, window.width, work_area.left, work_area.width);
  placed.top = FitAlong(window.top, window.height, work_area.top, work_area.height);
  return placed;
}

}  // namespace lcl
