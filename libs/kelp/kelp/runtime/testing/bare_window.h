#pragma once
// A window runtime for tests that reach a window through what the input
// paths and the apply read and change: the runtime is built and owned here,
// and tests see its window state, run its real frames and lend it to the
// functions that take it whole. Only a test that reads the frame driver's own
// records includes the runtime.

#include <memory>

#include "kelp/runtime/app_state.h"
#include "kelp/runtime/root_view.h"
#include "kelp/runtime/services.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::testing {

struct BareSpec {
  RootView view;                     // none: an empty element
  std::unique_ptr<AppState> state;   // none: an integer state
  bool dark = true;
  bool text = false;                 // a text context with the bundled face
  float width = 400.0f;
  float height = 300.0f;
  float scale = 1.0f;
  Services services = minimal_services();
};

class BareWindow {
 public:
  explicit BareWindow(BareSpec spec = {});
  ~BareWindow();
  BareWindow(BareWindow&&) noexcept;
  BareWindow& operator=(BareWindow&&) noexcept;

  window_state::WindowState& state();
  const window_state::WindowState& state() const;
  // One real runtime frame.
  void frame(double advance, double paint_advance);
  // The runtime itself, to lend to what takes it whole.
  Runtime& runtime() { return *rt_; }
  // Hands the runtime over to a test that goes on without the window.
  std::unique_ptr<Runtime> release();

 private:
  std::unique_ptr<Runtime> rt_;
};

}  // namespace kelp::runtime::testing
