// A hidden overlay's timed wakes on a real X server (Xvfb): the overlay asks
// its runtime, whose frame callback runs at the wake; a frame follows only
// when the callback changed something, so a hidden pill that polls costs no
// frames while nothing happens.
#include "kelp/windows/overlay/host.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/windows/overlay/testing/overlay_run.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;
using testing::pill_spec;

struct Callback {
  int ticks = 0;
  bool change = false;  // whether the next run reports a change
};

std::uint64_t builds(OverlayHost& host) {
  return dynamic_cast<runtime::paint::PaintRoad&>(*host.runtime().services.paint).builds();
}

void wake_soon(runtime::Runtime& rt) {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - *rt.start_instant).count();
  rt.add_wake_deadlines(std::array{runtime::WakeAfter{.seconds = 0, .nanos = 30'000'000}}, now);
}

TEST(OverlayHiddenWake, AHiddenOverlayRunsAFrameAtItsWakeOnlyWhenTheCallbackChangedSomething) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  runtime::Runtime& rt = host.runtime();
  const auto settle = [&](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    run.until([&] { return std::chrono::steady_clock::now() >= end; });
  };
  settle(std::chrono::milliseconds(300));
  ASSERT_FALSE(host.shown());
  const auto callback = std::make_shared<Callback>();
  rt.tick = [callback](el::StateRef, runtime::Tx&, double) {
    ++callback->ticks;
    return std::exchange(callback->change, false);
  };
  // The first wake lets the hidden runtime do what it had left (its first
  // commit); from then on it has nothing to do of its own.
  wake_soon(rt);
  ASSERT_TRUE(run.until([&] { return callback->ticks > 0; }));
  settle(std::chrono::milliseconds(100));
  ASSERT_TRUE(runtime::is_idle(rt));
  struct Step {
    const char* name;
    bool change;
    bool framed;
  };
  for (const Step step : {Step{"nothing changed", false, false}, Step{"the state changed", true, true},
                          Step{"nothing changed again", false, false}}) {
    SCOPED_TRACE(step.name);
    callback->change = step.change;
    const int ticks = callback->ticks;
    const std::uint64_t built = builds(host);
    wake_soon(rt);
    ASSERT_TRUE(run.until([&] { return callback->ticks > ticks; }));
    settle(std::chrono::milliseconds(100));
    EXPECT_EQ(callback->ticks, ticks + 1) << "one run of the callback per wake";
    EXPECT_EQ(builds(host) > built, step.framed);
    EXPECT_TRUE(rt.wake_deadlines.empty());
    EXPECT_EQ(host.presented_frames(), 0u) << "a hidden overlay draws nothing";
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
