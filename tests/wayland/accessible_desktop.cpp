/*
 * Finds a window by program name and title on the accessibility bus and reads or works its
 * controls. FindWindow locates it afresh for each request, and Walk goes through its tree, handing
 * each control to a visitor as a plain copy made by Read. Window collects those copies,
 * WaitForWindow repeats that until a condition holds, and the two acting methods stop the walk at
 * the control they want. Library errors are not reported: they turn into empty texts, missing
 * nodes or false.
 */
#include "tests/wayland/accessible_desktop.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/wayland/client_kit.h"
#include "tests/wayland/glib_ptr.h"

namespace wayland_test {
namespace {

using namespace std::chrono_literals;
using AccessiblePtr = GObjectPtr<AtspiAccessible>;

// A child that is gone by the time its index is asked for comes back null and is left out, so the
// list may be shorter than the count. A negative count gives an empty list.
std::vector<AccessiblePtr> Children(AtspiAccessible* parent) {
  std::vector<AccessiblePtr> children;
  const gint count = atspi_accessible_get_child_count(parent, nullptr);
  for (gint i = 0; i < count; ++i) {
    AccessiblePtr child(atspi_accessible_get_child_at_index(parent, i, nullptr));
    if (child) children.push_back(std::move(child));
  }
  return children;
}

// Takes over a string allocated by GLib: copies it, then frees it. Null becomes an empty string,
// and g_free accepts null.
std::string Owned(gchar* text) {
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// A property that cannot be read leaves its field empty, so a control that vanishes during a walk
// still yields a node instead of stopping the walk.
AccessibleNode Read(AtspiAccessible* accessible) {
  AccessibleNode node;
  // at-spi2-core 2.56 names a push button's role "button"; the tests keep
  // the name earlier versions give it.
  node.role = atspi_accessible_get_role(accessible, nullptr) == ATSPI_ROLE_PUSH_BUTTON
                  ? "push button"
                  : Owned(atspi_accessible_get_role_name(accessible, nullptr));
  node.name = Owned(atspi_accessible_get_name(accessible, nullptr));
  GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
  if (states) {
    // The array belongs to the caller, separately from the state set, so it is freed here once its
    // values are copied.
    GArray* array = atspi_state_set_get_states(states.get());
    for (guint i = 0; array != nullptr && i < array->len; ++i) {
      node.states.push_back(g_array_index(array, AtspiStateType, i));
    }
    if (array != nullptr) g_array_free(array, TRUE);
  }
  return node;
}

// Depth first, the accessible itself first; `visit` returns true to stop.
bool Walk(AtspiAccessible* accessible, int depth,
          const std::function<bool(AtspiAccessible*, const AccessibleNode&)>& visit) {
  // A true from the visitor is passed up through all levels, so no further siblings are read. At
  // depth 0 the accessible itself is still visited, but not its children.
  if (visit(accessible, Read(accessible))) return true;
  if (depth == 0) return false;
  for (const AccessiblePtr& child : Children(accessible)) {
    if (Walk(child.get(), depth - 1, visit)) return true;
  }
  return false;
}

// Levels read below the window. Counting the window as level 0, controls down to level 16 are
// visited and deeper ones are left out.
constexpr int kDepth = 16;

// The desktop's children are programs and theirs are windows, so only these two levels are
// searched. A program with the right name but no such window does not end the search: a second
// instance of it is looked at too.
AccessiblePtr FindWindow(const std::string& application, const std::string& title) {
  AccessiblePtr desktop(atspi_get_desktop(0));
  // What was read before is read again: changes that came as events while
  // nothing was listening are not in it. (Reading everything uncached
  // instead deadlocks libatspi when an event comes during a call.)
  atspi_accessible_clear_cache(desktop.get());
  for (const AccessiblePtr& program : Children(desktop.get())) {
    if (Owned(atspi_accessible_get_name(program.get(), nullptr)) != application) continue;
    for (AccessiblePtr& window : Children(program.get())) {
      if (Owned(atspi_accessible_get_name(window.get(), nullptr)) == title) {
        // The window is a reference into the temporary list, so it has to be moved out explicitly
        // before the list and its other references go.
        return std::move(window);
      }
    }
  }
  return nullptr;
}

}  // namespace

bool AccessibleNode::Has(AtspiStateType state) const {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Gives the first match in tree order. The pointer leads into nodes, so it holds only while this
// window lives and its list is unchanged.
const AccessibleNode* AccessibleWindow::Find(const std::string& role,
                                             const std::string& name) const {
  for (const AccessibleNode& node : nodes) {
    if (node.role == role && node.name == name) return &node;
  }
  return nullptr;
}

bool AccessibleWindow::HasLabel(const std::string& text) const {
  return Find("label", text) != nullptr;
}

AccessibleDesktop::AccessibleDesktop() {
  if (atspi_init() < 0) throw std::runtime_error("the accessibility bus cannot be reached");
  // A program that ends while it is asked must not stall the test.
  atspi_set_timeout(2000, 5000);
}

AccessibleDesktop::~AccessibleDesktop() {
  atspi_exit();
}

std::optional<AccessibleWindow> AccessibleDesktop::Window(const std::string& application,
                                                          const std::string& title) const {
  AccessiblePtr window = FindWindow(application, title);
  if (!window) return std::nullopt;
  AccessibleWindow result;
  // This visitor never asks to stop, so the whole tree is copied. The result holds no references
  // to the bus and does not follow later changes.
  Walk(window.get(), kDepth, [&](AtspiAccessible*, const AccessibleNode& node) {
    result.nodes.push_back(node);
    return false;
  });
  return result;
}

std::optional<AccessibleWindow> AccessibleDesktop::WaitForWindow(
    const std::string& application, const std::string& title,
    const std::function<bool(const AccessibleWindow&)>& ready,
    std::chrono::milliseconds limit) const {
  std::optional<AccessibleWindow> window;
  const bool held = WaitUntil(
      [&] {
        window = Window(application, title);
        return window && ready(*window);
      },
      limit);
  // After a timeout, window may still hold a reading for which ready was false; dropping it means
  // a caller only gets a window that met the condition.
  if (!held) window.reset();
  return window;
}

bool AccessibleDesktop::SetTextAfterLabel(const std::string& application, const std::string& title,
                                          const std::string& label, const std::string& text) const {
  AccessiblePtr window = FindWindow(application, title);
  if (!window) return false;
  bool label_seen = false;
  bool set = false;
  Walk(window.get(), kDepth, [&](AtspiAccessible* accessible, const AccessibleNode& node) {
    // Tree order decides what "after" means: the first "text" node visited once the label has been
    // seen is taken, wherever it is on the screen. The walk ends there even if the text cannot be
    // set, so false can also mean a field that refused it.
    if (node.role == "label" && node.name == label) label_seen = true;
    if (!label_seen || node.role != "text") return false;
    GObjectPtr<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    set = editable && atspi_editable_text_set_text_contents(editable.get(), text.c_str(), nullptr);
    return true;
  });
  return set;
}

bool AccessibleDesktop::PressButton(const std::string& application, const std::string& title,
                                    const std::string& caption) const {
  AccessiblePtr window = FindWindow(application, title);
  if (!window) return false;
  bool pressed = false;
  Walk(window.get(), kDepth, [&](AtspiAccessible* accessible, const AccessibleNode& node) {
    // The role can be compared with one fixed name because Read gives push buttons the same one on
    // every library version.
    if (node.role != "push button" || node.name != caption) return false;
    GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(accessible));
    // Action 0 is the first the button offers. If it fails, the walk still ends here and the
    // result is false, with no try at another button of the same caption.
    pressed = action && atspi_action_do_action(action.get(), 0, nullptr);
    return true;
  });
  return pressed;
}

}  // namespace wayland_test
