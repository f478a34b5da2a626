#include "kelp/tooling/headless.h"

#include "kelp/tooling/exit_with_message.h"

namespace kelp::tooling::headless {

void run(const app::AppSpec&, const ToolingArgs&, bool) {
  exit_with_message("headless tooling runs (--snap, --tree, --script, --list-scenes and the others) are not built yet");
}

void desktop_run() { exit_with_message("--desktop runs are not built yet"); }

}  // namespace kelp::tooling::headless
