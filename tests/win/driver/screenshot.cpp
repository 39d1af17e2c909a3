/*
 * Saves a window's rectangle as a 24-bit BMP file. The pixels are copied from the screen, not
 * asked of the window, so whatever covers it is in the picture too. They pass through a memory
 * bitmap, from which GetDIBits takes them as plain rows, and go into the file after its two
 * headers.
 */
#include "screenshot.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "text.h"

namespace driver {

namespace {

// Releases what the capture holds, in reverse order.
struct Capture {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  ~Capture() {
    // A bitmap can't be deleted while a device context has it selected, so the earlier one goes
    // back first.
    if (previous != nullptr) SelectObject(memory, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
};

}  // namespace

bool SaveScreenshot(HWND window, const std::string& path) {
  RECT area;
  if (!GetWindowRect(window, &area)) return false;
  const int width = area.right - area.left, height = area.bottom - area.top;
  Capture capture;
  capture.bitmap = CreateCompatibleBitmap(capture.screen, width, height);
  capture.previous = SelectObject(capture.memory, capture.bitmap);
  if (!BitBlt(capture.memory, 0, 0, width, height, capture.screen, area.left, area.top, SRCCOPY)) {
    return false;
  }

  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom-up, as BMP files keep rows
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<size_t>(stride) * height);
  // GetDIBits needs the bitmap out of any device context. The null then keeps the destructor from
  // selecting the earlier one again.
  SelectObject(capture.memory, capture.previous);
  capture.previous = nullptr;
  if (!GetDIBits(capture.memory, capture.bitmap, 0, height, pixels.data(),
                 reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS)) {
    return false;
  }

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(std::filesystem::path(Wide(path)), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

}  // namespace driver
