/*
 * Asks KDE for the active layout once per text and judges the text's keysyms against that answer,
 * so a layout switched midway goes unnoticed until the next BeginText.
 */
#include <optional>

#include "keyboard/portal/kde_keysym_route.h"
#include "keyboard/portal/kde_layouts.h"
#include "keyboard/portal/keysym_check.h"

namespace keyboard::portal {
namespace {

class KdeCheck final : public KeysymCheck {
 public:
  explicit KdeCheck(GDBusConnection& bus) : bus_(bus) {}

  void BeginText(xkb_keymap* keymap) override {
    keymap_ = keymap;
    active_ = KdeActiveLayout(bus_);
    // A single layout has no layout service to ask.
    if (!active_ && keymap_ != nullptr && xkb_keymap_num_layouts(keymap_) == 1) active_ = 0;
  }
  bool TypesAsItself(xkb_keysym_t keysym) const override {
    // An unknown layout gives false for every keysym; LayoutKnown tells that case apart.
    return active_ && KdeTypesAsItself(keymap_, *active_, keysym);
  }
  bool LayoutKnown() const override { return active_.has_value() && keymap_ != nullptr; }

 private:
  GDBusConnection& bus_;
  xkb_keymap* keymap_ = nullptr;
  std::optional<xkb_layout_index_t> active_;
};

}  // namespace

// The check keeps only a reference, so the bus must outlive it.
std::unique_ptr<KeysymCheck> KdeKeysymCheck(GDBusConnection& bus) {
  return std::make_unique<KdeCheck>(bus);
}

}  // namespace keyboard::portal
