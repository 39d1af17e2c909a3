#include "keyboard/key_service_owner.h"

#include <stdexcept>
#include <utility>

namespace keyboard {
namespace {

// Set and cleared only by the owner's constructor and destructor, which run
// before and after typing, as the application object sets Application.
KeyServiceOwner* owner_in_use = nullptr;

}  // namespace

KeyServiceOwner::KeyServiceOwner(Factory create) : create_(std::move(create)) {
  if (owner_in_use != nullptr) throw std::logic_error("key services are owned already");
  owner_in_use = this;
}

KeyServiceOwner::KeyServiceOwner(KeyService& services) : service_(&services) {
  if (owner_in_use != nullptr) throw std::logic_error("key services are owned already");
  owner_in_use = this;
}

KeyServiceOwner::~KeyServiceOwner() {
  owner_in_use = nullptr;
}

KeyService& KeyServiceOwner::Service() {
  const std::lock_guard lock(mutex_);
  if (service_ == nullptr) {
    owned_ = create_();
    service_ = owned_.get();
  }
  return *service_;
}

KeyService& ServiceInUse() {
  if (owner_in_use == nullptr) throw std::logic_error("no key services to type with");
  return owner_in_use->Service();
}

}  // namespace keyboard
