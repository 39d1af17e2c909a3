// The usual way to get a serial scanner typing on Linux: socat reads the
// tty and a shell loop hands every CR-terminated line to `xdotool type`.
#pragma once

#include <string>

#include "tools/demo/child_process.h"

namespace bench {

class XdotoolPipeline {
 public:
  // `delay_ms`: xdotool's --delay between keystrokes; negative leaves
  // xdotool's default (12 ms).
  XdotoolPipeline(const std::string& display_name, const std::string& tty_path, int delay_ms,
                  const std::string& log);
  // Ends the whole pipeline (it runs in a session of its own).
  ~XdotoolPipeline();
  XdotoolPipeline(const XdotoolPipeline&) = delete;
  XdotoolPipeline& operator=(const XdotoolPipeline&) = delete;

 private:
  demo::ChildProcess shell_;
};

}  // namespace bench
