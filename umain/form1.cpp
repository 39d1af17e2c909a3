// The window description: every control with its parent, place, size,
// docking, text and settings, in one place.
#include "keyboard/keyboard.h"
#include "umain/umain.h"

namespace {

// The form owns each control whatever its parent is; `parent` decides only where it sits, and
// `bounds` count from the parent's corner. Button1 at x 68 in Panel2 (371) in Panel1 (2) thus
// starts at 2 + 371 + 68 = 441 in the window.
template <class T>
T* Place(TForm1& form, TControl* parent, const char* name, TRect bounds, TAlign align,
         const std::string& text = "") {
  T& control = TComponent::Create<T>(form);
  control.Name = name;
  control.Parent = parent;
  control.Bounds = bounds;
  control.Align = align;
  control.SetText(text);
  return &control;
}

// Switched off before the interval and handler are set, so no tick comes until one of the form's
// handlers enables the timer.
TTimer* MakeTimer(TForm1& form, uint32_t interval_ms, std::function<void(TObject*)> on_timer) {
  TTimer& timer = TComponent::Create<TTimer>(form);
  timer.SetEnabled(false);
  timer.SetInterval(interval_ms);
  timer.OnTimer = std::move(on_timer);
  return &timer;
}

}  // namespace

// Label3 does not exist yet when FStatus is built: the callback reads the pointer only when
// called, so nothing may make FStatus show its text before Label3 is placed below.
TForm1::TForm1(TComponent* owner)
    : TForm(owner),
      FStatus([this](const std::string& text) { Label3->SetText(text); },
              [] { return KeyServiceNotice(); }) {
  Name = "Form1";
  Bounds = {488, 174, 641, 118};
  SetText("Режим клавиатуры COM сканера");
  BorderStyle = TFormBorderStyle::bsSingle;
  BorderIcons = {.system_menu = true, .minimize = true, .maximize = false};
  // The designed places follow from these: the rows start at 2, 2 + 38 + 10 = 50 and 50 + 30 + 10
  // = 90, and the last ends at 90 + 26 + 2 = 118, the form's height.
  ChildSizing = {.left_right_spacing = 2, .top_bottom_spacing = 2, .vertical_spacing = 10};

  // Top row: port list and the two port buttons.
  Panel1 = Place<TPanel>(*this, this, "Panel1", {2, 2, 637, 38}, TAlign::alTop);
  Panel1->BevelOuter = TBevelCut::bvNone;
  Label1 =
      Place<TLabel>(*this, Panel1, "Label1", {0, 0, 133, 38}, TAlign::alLeft, "Выберите порт: ");
  Label1->Alignment = TAlignment::taCenter;
  cbxPorts = Place<TComboBox>(*this, Panel1, "cbxPorts", {133, 0, 177, 33}, TAlign::alLeft);
  cbxPorts->Style = TComboBoxStyle::csDropDownList;
  cbxPorts->ItemHeight = 25;
  Panel2 = Place<TPanel>(*this, Panel1, "Panel2", {371, 0, 266, 38}, TAlign::alRight);
  Panel2->BevelOuter = TBevelCut::bvNone;
  Button1 = Place<TButton>(*this, Panel2, "Button1", {68, 0, 103, 38}, TAlign::alRight, "Открыть");
  Button2 = Place<TButton>(*this, Panel2, "Button2", {171, 0, 95, 38}, TAlign::alRight, "Закрыть");

  // Second row: prefix, postfix, pause and line-end removal.
  Panel3 = Place<TPanel>(*this, this, "Panel3", {2, 50, 637, 30}, TAlign::alTop);
  Panel3->BevelOuter = TBevelCut::bvNone;
  Label4 = Place<TLabel>(*this, Panel3, "Label4", {0, 0, 82, 30}, TAlign::alLeft, "Префикс: ");
  Label4->Alignment = TAlignment::taCenter;
  edtPrefix = Place<TEdit>(*this, Panel3, "edtPrefix", {82, 0, 80, 30}, TAlign::alLeft);
  Label5 = Place<TLabel>(*this, Panel3, "Label5", {162, 0, 88, 30}, TAlign::alLeft, "Постфикс: ");
  Label5->Alignment = TAlignment::taCenter;
  edtPostfix = Place<TEdit>(*this, Panel3, "edtPostfix", {250, 0, 80, 30}, TAlign::alLeft);
  Label6 = Place<TLabel>(*this, Panel3, "Label6", {330, 0, 63, 30}, TAlign::alLeft, "Пауза:  ");
  Label6->Alignment = TAlignment::taCenter;
  // Button1Click reads this text as the pause in milliseconds and gives it to TimerPostfix,
  // replacing the interval set below.
  edtDelay = Place<TEdit>(*this, Panel3, "edtDelay", {393, 0, 80, 30}, TAlign::alLeft, "1000");
  CheckBox1 = Place<TCheckBox>(*this, Panel3, "CheckBox1", {473, 0, 129, 30}, TAlign::alLeft,
                               "убрать CRLF");

  // Bottom row: status line and credit label.
  Label3 = Place<TLabel>(*this, this, "Label3", {2, 90, 52, 26}, TAlign::alLeft, "Label3");
  Label2 = Place<TLabel>(*this, this, "Label2", {548, 90, 91, 26}, TAlign::alRight, "tervolin");
  Label2->FontColor = clBlue;
  Label2->Color = clBtnFace;
  // A transparent label would not paint its Color.
  Label2->Transparent = false;
  Label2->Cursor = TCursor::crHandPoint;
  Label2->Alignment = TAlignment::taRightJustify;
  Label2->Layout = TTextLayout::tlBottom;

  // Tab moves through these, skipping disabled ones.
  int tab = 0;
  // List position becomes TabOrder, 0 for cbxPorts to 6 for CheckBox1, with Button2 ahead of
  // Button1. The casts give the braced list the single element type that the loop needs.
  for (TControl* control : {static_cast<TControl*>(cbxPorts), static_cast<TControl*>(Button2),
                            static_cast<TControl*>(Button1), static_cast<TControl*>(edtPrefix),
                            static_cast<TControl*>(edtPostfix), static_cast<TControl*>(edtDelay),
                            static_cast<TControl*>(CheckBox1)}) {
    control->TabOrder = tab++;
  }

  Timer1 = MakeTimer(*this, 600, [this](TObject* s) { Timer1Timer(s); });
  // Its first tick starts the postfix countdown, so with a pause of 1000 the postfix comes about
  // 1100 ms after a scan's first chunk.
  TimerPrefix = MakeTimer(*this, 100, [this](TObject* s) { TimerPrefixTimer(s); });
  TimerPostfix = MakeTimer(*this, 1500, [this](TObject* s) { TimerPostfixTimer(s); });
  TimerReconnect = MakeTimer(*this, 1000, [this](TObject* s) { TimerReconnectTimer(s); });

  // Bound last, since FormCreate already uses the controls and Timer1. The port's own handlers are
  // not bound here: ComPort is created in FormCreate, and Button1Click binds them after opening.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  Label2->OnClick = [this](TObject* s) { Label2Click(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
}
