#pragma once
// Application assembly: the local store, the worker threads, the controller
// and the loop that drives it on the UI thread until the application quits.

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace kelp::gpu {
class GpuWarmUp;
}
namespace kelp::text::fonts {
class DiscoveryAhead;
}

namespace talvo::main {

// The windows' start, begun as early as the windowed start can, on threads of
// their own while the rest of the start runs (the update check, the store, the
// workers, the windows' state): the GPU drivers load and the windows' device and
// pipelines are made, and the machine's fonts are found. Nothing when this
// process opens no windows. Kept, with what it made, until it goes after build_app.
class WindowStart {
 public:
  WindowStart();
  WindowStart(const WindowStart&) = delete;
  WindowStart& operator=(const WindowStart&) = delete;
  ~WindowStart();

 private:
  std::unique_ptr<kelp::gpu::GpuWarmUp> gpu_;
  std::unique_ptr<kelp::text::fonts::DiscoveryAhead> fonts_;
};

struct AppExit {
  bool restart_requested = false;  // the user chose Restart to update
};

// Returns after the loop ended and the local store was flushed to disk.
// `tooling` holds a tooling run's arguments (the process's, without the
// program's path): the run makes its outputs from the same windows; empty
// for the windowed start. The error is the tooling run's.
std::expected<AppExit, base::Error> build_app(bool inspect, const std::vector<std::string>& tooling = {});

// Ends the loop of build_app as the session's end does: the application quits,
// flushes its store and lets its lock go. Any thread, and signal handlers; a
// request made before the loop runs ends it at its first turn.
void end_session();

}  // namespace talvo::main
