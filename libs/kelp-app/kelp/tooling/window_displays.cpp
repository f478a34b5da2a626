#include "kelp/tooling/window_displays.h"

#include "kelp/tooling/desktop/displays.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/script/load.h"

namespace kelp::tooling::headless {

std::vector<app::Display> window_displays(const ToolingArgs& options) {
  const std::optional<json::Value> script = script::read_file(options);
  const auto layout = desktop_displays(options, script ? &*script : nullptr);
  if (!layout) exit_with_message(layout.error());
  // The windows learn of each display what the windowing layer is told of it.
  std::vector<app::Display> out;
  for (const desktop::displays::HeadlessDisplay& d : desktop::displays::headless_displays(layout->displays))
    out.push_back({.scale = static_cast<float>(d.scale), .primary = d.primary});
  return out;
}

}  // namespace kelp::tooling::headless
