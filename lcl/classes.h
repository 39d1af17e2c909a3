// Component ownership and event types of the widget layer.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

// A handler bound to an event: in the GUI framework's terms a method together
// with the object it runs on, here any callable. Empty means unbound.
using TNotifyEvent = std::function<void(TObject* sender)>;

// An object that may own others. An owner destroys what it owns when it is
// destroyed itself, in reverse order of creation; an owned component can be
// freed earlier through its owner.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  ~TComponent() override {
    while (!owned_.empty()) owned_.pop_back();
  }

  TComponent* Owner() const { return owner_; }
  // The owned components, in order of creation.
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  TComponent* Components(int index) const { return owned_.at(index).get(); }

  // Creates a component owned by `owner`; the constructor receives the owner.
  template <class T, class... Args>
  static T& Create(TComponent& owner, Args&&... args) {
    auto component = std::make_unique<T>(&owner, std::forward<Args>(args)...);
    T& result = *component;
    owner.owned_.push_back(std::move(component));
    return result;
  }

  // Destroys a component that this one owns; anything else is left alone.
  void FreeOwned(TComponent* component) {
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [&](const auto& owned) { return owned.get() == component; });
    if (it == owned_.end()) return;
    std::unique_ptr<TComponent> doomed = std::move(*it);
    owned_.erase(it);
  }

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};
