#include "kelp/el/el.h"
#include "kelp/runtime/window_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

std::unique_ptr<Runtime> make() {
  return std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), false,
                                   nullptr, 200.0f, 100.0f, 1.0f);
}

// A handler's window operations reach the runtime with the frame that ran
// it, and stay there (for the window host) after the frame's transaction is gone.
TEST(WindowOperations, AFramesHandlersLeaveTheirOperationsInTheRuntime) {
  struct Case {
    std::function<void(Tx&)> ask;
    WindowOperations expected;
  };
  const Case cases[] = {
      {[](Tx& tx) { tx.minimize(); }, {.minimize = true}},
      {[](Tx& tx) { tx.toggle_maximize(); }, {.toggle_maximize = true}},
      {[](Tx& tx) {
         tx.toggle_fullscreen();
         tx.toggle_maximize();
       },
       {.toggle_maximize = true, .toggle_fullscreen = true}},
      {[](Tx&) {}, {}},
  };
  for (const Case& c : cases) {
    const auto rt = make();
    rt->tick = [&c](el::StateRef, Tx& tx, double) {
      c.ask(tx);
      return false;
    };
    rt->frame(0.0, 0.0);
    EXPECT_EQ(rt->window_operations, c.expected);
    EXPECT_FALSE(rt->pending_tx.window_operations.any());
    // A later frame whose handlers ask nothing keeps what waits for the host.
    rt->tick = nullptr;
    rt->frame(0.0, 0.0);
    EXPECT_EQ(rt->window_operations, c.expected);
  }
}

}  // namespace
}  // namespace kelp::runtime
