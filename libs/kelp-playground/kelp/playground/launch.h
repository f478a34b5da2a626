#pragma once
// Making a window's playground at launch from the application's declaration,
// and putting it into the window's runtime in place of the application's view.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "kelp/playground/live_session.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::playground {

struct LaunchOptions {
  // Present: the playground opens at launch; the inner text names a story.
  std::optional<std::optional<std::string>> playground;
  std::optional<std::string> variant;
  bool interactive = false;  // a run with windows (not headless)
  std::string app_name;      // the preferences' folder
};

// The session the declaration asks for; none when the declaration is
// disabled, a headless run has no --playground, or KELP_PLAYGROUND is "0"
// in a window run without it. A story or variant that matches nothing gives
// its error text.
std::expected<std::unique_ptr<LiveSession>, std::string> make_session(const PlaygroundSpec& spec, AppSide app,
                                                                      const LaunchOptions& options);

// The runtime keeps the session; its view becomes the playground's.
void install(runtime::Runtime& rt, std::unique_ptr<LiveSession> session);

}  // namespace kelp::playground
