#include <stdexcept>
#include <utility>

#include "serial/backend.h"

namespace serial {
namespace {

// Set and cleared only by the owner's constructor and destructor, which run
// before and after any port opens, as the application object sets
// Application.
BackendOwner* owner_in_use = nullptr;

}  // namespace

BackendOwner::BackendOwner(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  if (owner_in_use != nullptr) throw std::logic_error("the serial backend is owned already");
  owner_in_use = this;
}

BackendOwner::~BackendOwner() {
  owner_in_use = nullptr;
}

void BackendOwner::Replace(std::unique_ptr<Backend> backend) {
  const std::lock_guard lock(mutex_);
  backend_ = std::move(backend);
}

std::shared_ptr<const Backend> BackendOwner::Get() const {
  const std::lock_guard lock(mutex_);
  return backend_;
}

std::shared_ptr<const Backend> BackendInUse() {
  if (owner_in_use == nullptr) throw std::logic_error("no serial backend is owned");
  return owner_in_use->Get();
}

}  // namespace serial
