// A picture of a window as it is on screen, kept as a test artefact.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// Writes the screen area of `window` (frame included) to a 24-bit BMP file.
// Returns whether the file was written.
bool SaveScreenshot(HWND window, const std::string& path);

}  // namespace driver
