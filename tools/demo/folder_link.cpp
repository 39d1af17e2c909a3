/*
 * Keeps a directory symlink in place for the lifetime of an object, replacing an older link but
 * refusing to replace anything else.
 */
#include "tools/demo/folder_link.h"

#include <filesystem>
#include <stdexcept>

namespace demo {

FolderLink::FolderLink(const std::string& link, const std::string& target) : link_(link) {
  namespace fs = std::filesystem;
  // symlink_status looks at the link itself, so a link whose target is gone is found too.
  if (fs::exists(fs::symlink_status(link_))) {
    if (!fs::is_symlink(fs::symlink_status(link_))) {
      throw std::runtime_error(link_ + " exists and is not a link; not touching it");
    }
    fs::remove(link_);
  }
  fs::create_directories(fs::path(link_).parent_path());
  fs::create_directory_symlink(target, link_);
}

FolderLink::~FolderLink() {
  std::error_code ignored;
  std::filesystem::remove(link_, ignored);
}

}  // namespace demo
