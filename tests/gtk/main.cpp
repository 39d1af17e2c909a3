// The GTK tests run against their own Xvfb, started before GTK sees a
// display and only when tests run (listing them needs no server).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/xvfb_server.h"

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Large enough for the whole window at its designed place (488 + 641).
    server_ =
        std::make_unique<test_support::XvfbServer>(std::vector<std::string>{}, "1280x1024x24");
    setenv("DISPLAY", server_->DisplayName().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    // No desktop session here: no accessibility bus, settings in memory.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
  void TearDown() override { server_.reset(); }

 private:
  std::unique_ptr<test_support::XvfbServer> server_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtest takes ownership of the environment.
  ::testing::AddGlobalTestEnvironment(std::make_unique<XvfbEnvironment>().release());
  return RUN_ALL_TESTS();
}
