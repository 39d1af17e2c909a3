// The program's window as another program sees it through Win32: found by
// its caption, its controls told apart by kind, text and place on screen.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace driver {

class Program;

std::string TextOf(HWND hwnd);
bool EnabledOf(HWND hwnd);
// Sends WM_SETTEXT, as pasting a whole new text would.
void SetTextOf(HWND hwnd, const std::string& text);
// Posts a click, so that a modal box it opens does not hold the driver up.
void Press(HWND button);

struct WedgeWindow {
  HWND window = nullptr;
  HWND ports = nullptr;                                       // the combo box
  HWND open = nullptr, close = nullptr, crlf = nullptr;       // buttons, check box
  HWND prefix = nullptr, postfix = nullptr, delay = nullptr;  // edits, left to right
  HWND status = nullptr, credit = nullptr;                    // bottom row labels

  // Waits for a top-level window with `caption` and tells its controls apart.
  static std::optional<WedgeWindow> Find(const std::string& caption);

  std::vector<std::string> Items() const;
  int Selection() const;
  bool Ticked() const;
};

// A message box, found by its caption (the application title).
struct MessageBoxView {
  HWND box = nullptr;
  std::string text;
  static std::optional<MessageBoxView> Find(
      const std::string& caption, std::chrono::milliseconds limit = std::chrono::seconds(20));
  void PressOk() const;
};

// What the program did instead of showing its window, for a report: a
// start-up that failed says why in an error box, or ends.
std::string InsteadOfWindow(Program& program);

}  // namespace driver
