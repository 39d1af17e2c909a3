// One Xvfb for a whole gtest program: started before the first test, with
// DISPLAY set for the process so that everything that connects later (the
// key services, GTK) finds it; stopped after the last test. Register it once
// per program, at namespace scope in one test file:
//
//   const testing::Environment* const kXvfb =
//       testing::AddGlobalTestEnvironment(std::make_unique<test_support::XvfbEnvironment>().release());
//
// (gtest takes ownership of the environment.)
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "tests/support/xvfb_server.h"

namespace test_support {

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>();
    setenv("DISPLAY", server_->DisplayName().c_str(), 1);
  }
  void TearDown() override { server_.reset(); }

 private:
  std::unique_ptr<XvfbServer> server_;
};

}  // namespace test_support
