/*
 * Counts and prints failures; Require goes through Check first, so a failure is recorded before
 * CaseAborted is thrown.
 */
#include "check.h"

#include <cstdio>

namespace driver {

void Checks::Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures_;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

void Checks::Require(bool ok, const std::string& what) {
  Check(ok, what);
  if (!ok) throw CaseAborted();
}

}  // namespace driver
