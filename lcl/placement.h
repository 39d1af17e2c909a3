// Where a top-level window opens on its screen.
#pragma once

#include "lcl/controls.h"

namespace lcl {

// `window` is the whole window, frame included, at its designed place. It
// stays there when it lies wholly inside `work_area` (the screen less its
// panels); otherwise it is moved the least distance that makes it fit, and
// along a side where it is larger than the work area it starts at the work
// area's edge (left or top), so that its title and first controls show.
TRect FitInWorkArea(const TRect& window, const TRect& work_area);

}  // namespace lcl
