// A looping sweep in a window on a real X server (Xvfb): the box it carries is shown at
// new places from frame to frame with nothing happening from outside, and the host
// draws those frames: none of them repeats the last one drawn, and none follows the
// one before sooner than a frame period, although lavapipe's present on Xvfb does not
// wait for the display. The motion time that carries the box follows the window's
// clock, each frame's step taken once, at the runtime's time scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp_motion/looping.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec sweep_window() {
  WindowSpec spec;
  spec.key = "main";
  spec.size = Points{240, 80};
  spec.min_size = Points{100, 80};
  return spec;
}

// A black 20 x 20 box at (10, 10), carried eight of its widths to the right once a second.
el::El sweeping_box(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(10)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El()
                 .key("box")
                 .size(20, 20)
                 .background({0, 0, 0, 1})
                 .loop({.curve = kelp_motion::curve::Sweep{.from = {0, 0}, .to = {8, 0}}, .period = 1}));
}

// The left edge of the dark box on the row through its middle, when it is shown.
std::optional<std::uint32_t> box_left(const pixels::RgbaImage& shown) {
  const std::size_t row = 20;
  for (std::uint32_t x = 0; x < shown.width; ++x) {
    if (shown.pixels[(row * shown.width + x) * 4] < 60) return x;
  }
  return std::nullopt;
}

TEST(WindowLoopingMotion, ASweepingBoxIsShownAtNewPlacesAndItsFramesAreNotSkippedAsRepeats) {
  WindowRun run(sweep_window(), sweeping_box);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->presented_frames() > 0; }));
  WindowHost& host = *run.host();
  const std::uint64_t presented = host.presented_frames(), repeats = host.skipped_repeats();
  std::set<std::uint32_t> places;
  for (int k = 0; k < 16; ++k) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    run.until([&] { return std::chrono::steady_clock::now() >= next; });
    if (const std::optional<std::uint32_t> x = box_left(testing::screenshot(*host.window()))) places.insert(*x);
  }
  ASSERT_GE(places.size(), 6u) << "the box is shown at new places";
  EXPECT_GE(*places.rbegin() - *places.begin(), 60u) << "and crosses the window";
  EXPECT_GT(host.presented_frames(), presented + 10) << "the moving frames are drawn";
  EXPECT_EQ(host.skipped_repeats(), repeats) << "no moving frame is taken for a repeat";
}

TEST(WindowLoopingMotion, TheMovingFramesFollowEachOtherNoSoonerThanAFramePeriod) {
  WindowRun run(sweep_window(), sweeping_box);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->presented_frames() > 0; }));
  WindowHost& host = *run.host();
  const std::uint64_t presented = host.presented_frames();
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(500);
  run.until([&] { return std::chrono::steady_clock::now() >= until; });
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t drawn = host.presented_frames() - presented;
  EXPECT_GT(drawn, 5u) << "the loop keeps the window drawing";
  // Frames that start a period apart: one more than the periods that fit, and
  // one that started before the count began.
  EXPECT_LE(static_cast<double>(drawn), elapsed / 0.016667 + 2) << drawn << " frames in " << elapsed << " s";
}

TEST(WindowLoopingMotion, TheMotionTimeFollowsTheWindowsClockOnceAtItsTimeScale) {
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    WindowRun run(sweep_window(), sweeping_box);
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->presented_frames() > 0; }));
    WindowHost& host = *run.host();
    runtime::Runtime& rt = host.runtime();
    rt.motion_time.time_scale = scale;
    const double clock = rt.clock, motion = rt.motion_time.time;
    const std::uint64_t presented = host.presented_frames();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    run.until([&] { return std::chrono::steady_clock::now() >= until; });
    ASSERT_GT(host.presented_frames(), presented + 5) << "the loop keeps the window drawing";
    const double clock_moved = rt.clock - clock, motion_moved = rt.motion_time.time - motion;
    EXPECT_GT(clock_moved, 0.5);
    EXPECT_GT(motion_moved, 0.0);
    // The host measures each frame's step a moment before the runtime reads its clock:
    // the two may differ by that moment at either end.
    EXPECT_LE(motion_moved, scale * (clock_moved + 0.05)) << "no step is taken twice";
  }
}

}  // namespace
}  // namespace kelp::windows
