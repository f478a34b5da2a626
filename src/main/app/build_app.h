#pragma once
// Application assembly: the local store, the worker threads, the controller
// and the loop that drives it on the UI thread until the application quits.

#include <string>
#include <vector>

namespace talvo::main {

struct AppExit {
  bool restart_requested = false;  // the user chose Restart to update
};

// Returns after the loop ended and the local store was flushed to disk.
AppExit build_app(bool inspect);

// Ends the loop of build_app as the session's end does: the application quits,
// flushes its store and lets its lock go. Any thread, and signal handlers; a
// request made before the loop runs ends it at its first turn.
void end_session();

}  // namespace talvo::main
