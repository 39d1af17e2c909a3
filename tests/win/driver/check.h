// Failure reporting of the driver: every failed check prints a line; the
// driver's exit code says whether any failed.
#pragma once

#include <string>

namespace driver {

// Thrown by Require: the rest of the case would be pointless.
class CaseAborted {};

class Checks {
 public:
  void Check(bool ok, const std::string& what);
  void Require(bool ok, const std::string& what);
  int Failures() const { return failures_; }

 private:
  int failures_ = 0;
};

}  // namespace driver
