#pragma once
// The playground of a window's runtime, made once the runtime exists and
// before its first frame: none when the application declares none, opened at
// launch by --playground [NAME] and --variant.

#include <optional>
#include <string>

namespace kelp::runtime {
class Runtime;
}
namespace kelp::app {
struct AppSpec;
}

namespace kelp::tooling {

// A story or variant that matches nothing ends the process with status 2 and its message.
void playground_env(runtime::Runtime& rt, const app::AppSpec& app,
                    const std::optional<std::optional<std::string>>& playground,
                    const std::optional<std::string>& variant, bool interactive);

}  // namespace kelp::tooling
