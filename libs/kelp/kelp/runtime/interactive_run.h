#pragma once
// Whether the process runs an ordinary interactive run: set once by the
// application's run loop when it opens its windows for the user (no tooling
// run), never cleared. Media players leave their stepping to the real clock then.

namespace kelp::runtime {

void mark_interactive_run();
bool interactive_run();

}  // namespace kelp::runtime
