#pragma once
// A windowed run for tests: the window registry on the windowing layer's loop
// of a private X server, with one declared window whose runtime paints a small
// view through the real paint road. The runtime's input service records the
// event kinds it is handed, so tests see what reached the runtime.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/el/el.h"
#include "kelp/platform/event_loop.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/root_view.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/run.h"
#include "kelp/windows/window/host.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::windows::testing {

// The application state of a test window: a text a field may edit, and
// what the view's handlers heard, one line each.
struct TestState {
  el::EditState draft;
  std::vector<std::string> heard;
};

// Pumps `loop` until `done` holds; false when the loop ended first (then
// `exited` is set) or after a minute, which only ends a run that hangs.
bool pump_until(platform::EventLoop& loop, Runner& runner, bool& exited, const std::function<bool()>& done);
// Asks a loop that still runs to exit and lets it finish its last turn.
void finish_loop(platform::EventLoop* loop, Runner* runner, bool exited);

// The small view every window test shows unless it brings its own.
el::El small_view(el::StateRef);

// The runtime a test window owns: the window services, `view`, and an input
// service that records event kinds into `seen`.
std::unique_ptr<runtime::Runtime> recording_runtime(Points size, float scale,
                                                    std::shared_ptr<std::vector<runtime::EventKind>> seen,
                                                    runtime::RootView view = small_view);

// Where a test window opens: on an X server of the run's own, or on the
// display the environment names (a compositor the test started and put there).
enum class Desktop : std::uint8_t { own_x_server, environment };

// What a test sets on its window's runtime once it is made, as an application's
// own hook would.
using RuntimeSetup = std::function<void(runtime::Runtime&)>;

class WindowRun {
 public:
  // `failure()` says why a run could not start.
  explicit WindowRun(WindowSpec spec, runtime::RootView view = small_view, Desktop desktop = Desktop::own_x_server,
                     RuntimeSetup setup = {});
  ~WindowRun();

  const std::string& failure() const { return failure_; }
  // Pumps the loop until `done` holds; false when the loop ended first or
  // nothing moved for a minute.
  bool until(const std::function<bool()>& done);
  WindowHost* host() const;
  // What the window's runtime keeps for the input paths; the host's runtime
  // itself is for the tests that read the frame driver's records.
  window_state::WindowState& state() const;
  Windows& registry() { return *registry_; }
  platform::EventLoop& loop() { return *loop_; }
  bool exited() const { return exited_; }
  // The application whose inbox the window runs.
  const AppHandle& app() const { return app_->app(); }
  const std::vector<runtime::EventKind>& seen() const { return *seen_; }

 private:
  talvo::fixtures::Xvfb xvfb_;
  std::string failure_;
  std::shared_ptr<std::vector<runtime::EventKind>> seen_ = std::make_shared<std::vector<runtime::EventKind>>();
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<LoopAppHandle> app_;
  std::unique_ptr<RegistryServices> services_;
  std::unique_ptr<Windows> registry_;
  std::unique_ptr<Runner> runner_;
  bool exited_ = false;
};

}  // namespace kelp::windows::testing
