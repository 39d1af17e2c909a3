/*
 * Builds the native side of the program on first demand and runs its message loop. CreatePeer and
 * CreateTimer call Initialize themselves, so the classes, font and message window exist before a
 * peer or timer needs them. A child's peer is created inside its parent's window, so the parent
 * must have its peer first. Run dispatches messages until the WM_QUIT that Terminate posts, and
 * WakeMainThread reaches Application->CheckSynchronize through the message window.
 */
#include "lcl/win32/win32_widgetset.h"

#include <commctrl.h>
#include <shellapi.h>

#include "lcl/application.h"
#include "lcl/forms.h"
#include "lcl/sysutils.h"
#include "lcl/win32/button_peers.h"
#include "lcl/win32/combo_peer.h"
#include "lcl/win32/form_peer.h"
#include "lcl/win32/label_peer.h"
#include "lcl/win32/panel_peer.h"
#include "lcl/win32/unicode.h"
#include "lcl/win32/win32_error.h"

namespace lcl::win32 {

namespace {

HICON LoadApplicationIcon(int size) {
  const auto flags = LR_SHARED | LR_DEFAULTCOLOR;
  auto icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, flags));
  // A program without a MAINICON resource gets the system's standard application icon.
  if (icon == nullptr) {
    icon = static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, flags));
  }
  return icon;
}

// The font the system uses for message boxes, which is what dialogs show.
GdiObject<HFONT> UserInterfaceFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) return GdiObject<HFONT>(font);
  }
  // The stock font is copied through its LOGFONT, so that the GdiObject owns a font of its own and
  // not a stock object.
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
  return GdiObject<HFONT>(CreateFontIndirectW(&fallback));
}

// Null when there is no form, when it has no peer yet, or when its window has been destroyed;
// callers must cope with all three.
HWND HandleOf(const TForm* form) {
  if (form == nullptr) return nullptr;
  auto* peer = dynamic_cast<FormPeer*>(form->Peer());
  return peer != nullptr ? peer->Handle() : nullptr;
}

}  // namespace

void Win32Widgetset::Initialize() {
  // messages_ is set last, so once it is there the icons, classes and font are too.
  if (messages_) return;
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  icon_ = LoadApplicationIcon(GetSystemMetrics(SM_CXICON));
  small_icon_ = LoadApplicationIcon(GetSystemMetrics(SM_CXSMICON));
  // Must come before the message window, whose class is registered here.
  classes_ = std::make_unique<WindowClasses>(icon_);
  font_ = UserInterfaceFont();
  messages_ = std::make_unique<MessageWindow>([] {
    if (Application != nullptr) Application->CheckSynchronize();
  });
}

std::string Win32Widgetset::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowLastError("GetModuleFileName");
    // A path that does not fit is cut off and the buffer size returned, so only a smaller length
    // means the whole path. With 300 characters, the first call fills 260 and returns 260; the
    // buffer doubles to 520 and the second returns 300.
    if (length < path.size()) {
      path.resize(length);
      return WideToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

HWND Win32Widgetset::ParentWindow(const TControl& control) const {
  const TControl* parent = control.Parent;
  // A control without a Parent goes straight onto the form that owns it; an owner that is not a
  // form gives null and the exception below.
  if (parent == nullptr) parent = dynamic_cast<const TForm*>(control.Owner());
  if (parent == nullptr) throw Exception("Control \"" + control.Name + "\" has no parent window");
  auto* peer = dynamic_cast<WindowPeer*>(parent->Peer());
  if (peer == nullptr || peer->Handle() == nullptr) {
    throw Exception("Control \"" + control.Name + "\" is made before its parent");
  }
  return peer->Handle();
}

std::unique_ptr<ControlPeer> Win32Widgetset::CreatePeer(TControl& control) {
  Initialize();
  PeerContext context;
  context.font = font_.get();
  context.icon = icon_;
  context.small_icon = small_icon_;
  // A form has no parent window and no child id, so it returns before either is worked out.
  if (control.Kind() == ControlKind::kForm) {
    return std::make_unique<FormPeer>(static_cast<TForm&>(control), context);
  }
  context.parent = ParentWindow(control);
  // Ids count up from 100 and are not reused when a control goes. The casts below rely on Kind()
  // matching the control's real class.
  context.id = next_control_id_++;
  switch (control.Kind()) {
    case ControlKind::kPanel:
      return std::make_unique<PanelPeer>(static_cast<TPanel&>(control), context);
    case ControlKind::kLabel:
      return std::make_unique<LabelPeer>(static_cast<TLabel&>(control), context);
    case ControlKind::kComboBox:
      return std::make_unique<ComboBoxPeer>(static_cast<TComboBox&>(control), context);
    case ControlKind::kEdit:
      return std::make_unique<EditPeer>(static_cast<TEdit&>(control), context);
    case ControlKind::kButton:
      return std::make_unique<ButtonPeer>(static_cast<TButton&>(control), context);
    case ControlKind::kCheckBox:
      return std::make_unique<CheckBoxPeer>(static_cast<TCheckBox&>(control), context);
    case ControlKind::kForm:
      break;
  }
  throw Exception("Unknown kind of control \"" + control.Name + "\"");
}

std::unique_ptr<TimerPeer> Win32Widgetset::CreateTimer(std::function<void()> on_tick) {
  Initialize();
  return messages_->CreateTimer(std::move(on_tick));
}

void Win32Widgetset::Run(TForm& main_form) {
  if (auto* peer = dynamic_cast<FormPeer*>(main_form.Peer())) peer->Show();
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Shift+Tab and the arrow keys move the focus as in a dialog.
    HWND form = HandleOf(&main_form);
    // IsDialogMessageW has already dispatched a message it returns true for; going on would
    // deliver it twice. The handle is fetched anew each round, as the window may have been
    // destroyed meanwhile.
    if (form != nullptr && IsDialogMessageW(form, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Widgetset::Terminate() {
  // WM_QUIT goes to the calling thread's queue, so this must be called on the thread that is in
  // Run.
  PostQuitMessage(0);
}

void Win32Widgetset::WakeMainThread() {
  if (messages_) messages_->Wake();
}

MessageResult Win32Widgetset::MessageBox(const std::string& text, const std::string& caption,
                                         MessageKind kind, MessageButtons buttons) {
  UINT style = buttons == MessageButtons::kOkCancel ? MB_OKCANCEL : MB_OK;
  style |= kind == MessageKind::kError ? MB_ICONERROR : MB_ICONINFORMATION;
  HWND owner = Application != nullptr ? HandleOf(Application->MainForm()) : nullptr;
  const int answer =
      ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), style);
  // A box with only an OK button answers IDOK even when closed with Esc, so kCancel comes only
  // from kOkCancel.
  return answer == IDCANCEL ? MessageResult::kCancel : MessageResult::kOk;
}

void Win32Widgetset::OpenUrl(TForm& owner, const std::string& url) {
  // What the shell answers changes nothing: a page that cannot be opened is
  // simply not shown.
  ShellExecuteA(HandleOf(&owner), "open", url.c_str(), "", nullptr, SW_SHOWNA);
}

}  // namespace lcl::win32

std::unique_ptr<lcl::Widgetset> lcl::CreateWidgetset() {
  return std::make_unique<win32::Win32Widgetset>();
}
