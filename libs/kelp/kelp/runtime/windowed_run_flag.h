#pragma once
// Whether the process shows real windows: set once the first platform window
// opens (a window whose options make it a headless run leaves it clear),
// never cleared. Media players leave their stepping to the real clock then.

namespace kelp::runtime {

void set_windowed_run_flag();
bool windowed_run_flag();

}  // namespace kelp::runtime
