// The test display and the program's X11 key services on it, as GoogleTest
// environments: the services are made at the first text (on the test
// display) and kept for the whole test program, as the program keeps them,
// and given up before the display goes (environments end in reverse order),
// so that their helper threads never talk to a server that is gone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "tests/support/xvfb_environment.h"

namespace x11_test {

class KeyServices : public testing::Environment {
 public:
  void SetUp() override { owner_.emplace(keyboard::CreateKeyService); }
  void TearDown() override { owner_.reset(); }
  keyboard::KeyService& Service() { return owner_->Service(); }

 private:
  std::optional<keyboard::KeyServiceOwner> owner_;
};

// Registers the display, then the key services; once per test program.
inline KeyServices* AddDisplayAndKeyServices() {
  testing::AddGlobalTestEnvironment(std::make_unique<test_support::XvfbEnvironment>().release());
  return static_cast<KeyServices*>(
      testing::AddGlobalTestEnvironment(std::make_unique<KeyServices>().release()));
}

}  // namespace x11_test
