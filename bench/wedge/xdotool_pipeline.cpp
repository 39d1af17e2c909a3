#include "bench/wedge/xdotool_pipeline.h"

#include <signal.h>

namespace bench {
namespace {

std::string Script(const std::string& tty_path, int delay_ms) {
  const std::string delay = delay_ms < 0 ? "" : " --delay " + std::to_string(delay_ms);
  // read -d $'\r': a scanner ends its scan with CR, not LF; the line goes
  // to xdotool with LF, which it types as Return.
  return "socat -u FILE:" + tty_path + ",raw,echo=0 STDOUT | while IFS= read -r -d $'\\r' line; " +
         "do xdotool type" + delay + " -- \"$line\"$'\\r'; done";
}

}  // namespace

XdotoolPipeline::XdotoolPipeline(const std::string& display_name, const std::string& tty_path,
                                 int delay_ms, const std::string& log)
    : shell_({"/usr/bin/setsid", "/bin/bash", "-c", Script(tty_path, delay_ms)},
             {"DISPLAY=" + display_name}, log) {}

XdotoolPipeline::~XdotoolPipeline() {
  // setsid made the shell the leader of its own group: socat, the loop and
  // any xdotool still typing go with it.
  kill(-shell_.Pid(), SIGTERM);
}

}  // namespace bench
