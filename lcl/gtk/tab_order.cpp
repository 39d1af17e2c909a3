#include "lcl/gtk/tab_order.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lcl/gtk/peers.h"

namespace lcl::gtk {
namespace {

bool IsContainer(const TControl& control) {
  return control.Kind() == ControlKind::kForm || control.Kind() == ControlKind::kPanel;
}

std::vector<TControl*> ChildrenOf(const TControl& parent, const std::vector<TControl*>& all) {
  std::vector<TControl*> children;
  for (TControl* control : all) {
    if (control->Parent == &parent && control->Peer() != nullptr) children.push_back(control);
  }
  return children;
}

// Where a control comes in its parent's Tab sequence, or nothing when Tab
// never reaches it. A panel itself takes no focus, so it sits where its
// first reachable control sits.
std::optional<int> TabKey(const TControl& control, const std::vector<TControl*>& all) {
  if (IsContainer(control)) {
    std::optional<int> first;
    for (TControl* child : ChildrenOf(control, all)) {
      const std::optional<int> key = TabKey(*child, all);
      if (key && (!first || *key < *first)) first = key;
    }
    return first;
  }
  if (control.Kind() == ControlKind::kLabel || control.TabOrder < 0) return std::nullopt;
  return control.TabOrder;
}

void ApplyTo(TControl& container, const std::vector<TControl*>& all) {
  struct Entry {
    int key;
    GtkWidget* widget;
  };
  std::vector<Entry> entries;
  for (TControl* child : ChildrenOf(container, all)) {
    if (const std::optional<int> key = TabKey(*child, all)) {
      entries.push_back({*key, PeerOf(*child).Widget()});
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  GList* chain = nullptr;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    chain = g_list_prepend(chain, it->widget);
  }
  // Deprecated in late GTK 3 releases but present in all of them, and the
  // only way to give a container an order other than the geometric one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(PeerOf(container).ChildContainer(), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

}  // namespace

void ApplyTabOrder(TForm& form) {
  const std::vector<TControl*> all = form.Controls();
  ApplyTo(form, all);
  for (TControl* control : all) {
    if (IsContainer(*control) && control->Peer() != nullptr) ApplyTo(*control, all);
  }
}

}  // namespace lcl::gtk
