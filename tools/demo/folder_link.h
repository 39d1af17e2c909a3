// A symbolic link at a fixed place to a folder made elsewhere, removed again
// when the object goes. The program's test and demo builds look up their
// ports in a folder fixed when the build is configured; the link makes a
// fresh folder of pseudo-terminals appear there.
#pragma once

#include <string>

namespace demo {

class FolderLink {
 public:
  // Replaces whatever link a run that was killed left at `link`.
  FolderLink(const std::string& link, const std::string& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  const std::string& path() const { return link_; }

 private:
  std::string link_;
};

}  // namespace demo
