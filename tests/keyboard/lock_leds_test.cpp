// The seat's Caps Lock as its keyboards' LEDs show it, read from a folder
// laid out as /sys/class/leds.
#include "keyboard/portal/lock_leds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using keyboard::portal::CapsLockLit;

// Keeps a throwaway LED folder on disk for as long as the object lives. The process id in its name
// keeps test processes running side by side apart, but two objects alive in one process would
// share the path, and the second would wipe the first.
class LedFolder {
 public:
  LedFolder() : path_(fs::temp_directory_path() / ("comwedge-leds-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~LedFolder() { fs::remove_all(path_); }
  void Add(const std::string& name, int brightness) const {
    fs::create_directories(path_ / name);
    std::ofstream(path_ / name / "brightness") << brightness << "\n";
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(LockLeds, CapsLockIsLitOnAnyKeyboardOfTheSeat) {
  struct Led {
    const char* name;
    int brightness;
  };
  struct Case {
    std::vector<Led> leds;
    std::optional<bool> lit;
  };
  // Without a capslock entry the answer is nullopt, not false, even when other LEDs are lit. With
  // input3 at 0 and input7 at 1, the one lit keyboard is enough for true.
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"input3::numlock", 1}, {"input3::scrolllock", 1}}, std::nullopt},
      {{{"input3::capslock", 0}, {"input3::numlock", 1}}, false},
      {{{"input3::capslock", 1}}, true},
      {{{"input3::capslock", 0}, {"input7::capslock", 1}}, true},
      {{{"input3::capslock", 0}, {"input7::capslock", 0}}, false},
  };
  for (const Case& c : cases) {
    // Made anew in each round, so the LEDs of the case before are gone.
    const LedFolder folder;
    std::string trace;
    for (const Led& led : c.leds) {
      folder.Add(led.name, led.brightness);
      trace += std::string(led.name) + "=" + std::to_string(led.brightness) + " ";
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(CapsLockLit(folder.Path()), c.lit);
  }
  EXPECT_EQ(CapsLockLit("/nonexistent-comwedge-leds"), std::nullopt);
}

}  // namespace
