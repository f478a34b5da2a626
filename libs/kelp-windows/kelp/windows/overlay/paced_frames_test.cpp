// A moving overlay on a real X server (Xvfb, no window manager) with the GPU
// renderer on lavapipe, whose present does not wait for the display: its
// frames follow each other no sooner than a frame period, and the loop
// sleeps until the next one is due instead of polling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp_motion/looping.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;

// The test pill, swept back and forth by a loop: it never settles.
el::El sweeping_pill(el::StateRef s) {
  el::El root = testing::pill_view(s);
  return std::move(root).loop({.curve = kelp_motion::curve::Sweep{.from = {0, 0}, .to = {4, 0}}, .period = 1});
}

OverlaySpec sweeping_spec(const std::shared_ptr<std::vector<runtime::EventKind>>& seen) {
  OverlaySpec spec = testing::pill_spec();
  spec.make_runtime = [seen](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale, seen, sweeping_pill);
  };
  return spec;
}

TEST(OverlayPacedFrames, AMovingOverlayDrawsNoSoonerThanAFramePeriodAfterItsLastFrame) {
  const auto seen = std::make_shared<std::vector<runtime::EventKind>>();
  OverlayRun run(sweeping_spec(seen));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 2; }));
  const std::uint64_t presented = host.presented_frames();
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(500);
  bool waited = false;
  run.until([&] {
    // Between frames the loop wakes at the next one's instant.
    if (const std::optional<Instant> due = host.paced_frame()) {
      waited = waited || (host.next_wake() && *host.next_wake() <= *due);
    }
    return std::chrono::steady_clock::now() >= until;
  });
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t drawn = host.presented_frames() - presented;
  EXPECT_FALSE(host.idle()) << "the loop keeps it moving";
  EXPECT_GT(drawn, 5u);
  // Frames that start a period apart: one more than the periods that fit, and
  // one that started before the count began.
  EXPECT_LE(static_cast<double>(drawn), elapsed / 0.016667 + 2) << drawn << " frames in " << elapsed << " s";
  EXPECT_TRUE(waited) << "a frame not yet due is the loop's next wake";
}

}  // namespace
}  // namespace kelp::windows::overlay
