/*
 * The backend's notice comes before why_ and is asked for anew on each call, so changes show.
 */
#include "keyboard/desktop/fallback_keys.h"

namespace keyboard::desktop {

FallbackKeys::FallbackKeys(std::unique_ptr<KeyService> keys, std::string why)
    : keys_(std::move(keys)), why_(std::move(why)) {}

std::string FallbackKeys::Notice() {
  std::string notice = keys_->Notice();
  return notice.empty() ? why_ : notice;
}

}  // namespace keyboard::desktop
