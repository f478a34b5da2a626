/*
 * Pushes frames and timing notes into a surface on one thread and reads the outcome back through
 * its getters. Observers run inside the call that triggers them, so plain local counters and
 * vectors can be checked right after it.
 */
#include "kelp/draw/native_surface.h"

#include <gtest/gtest.h>

namespace kelp::draw {
namespace {

// Plane sizes are given apart from the dimensions so that a case can make them disagree. The bytes
// are all zero, since only lengths are checked.
VideoFrame frame(FrameFormat format, std::uint32_t w, std::uint32_t h, std::size_t plane0, std::size_t plane1) {
  return VideoFrame{.plane0 = std::vector<std::uint8_t>(plane0), .plane1 = std::vector<std::uint8_t>(plane1),
                    .width = w, .height = h, .format = format};
}

// The checks run in order: size, then even sides, then plane lengths.
TEST(NativeSurface, PushChecksSizeEvenSidesAndPlaneLengths) {
  struct Case {
    VideoFrame frame;
    std::optional<std::string> error;
  };
  const std::string size = "video size must be 1..16384";
  const std::string even = "NV12 requires even dimensions";
  const std::string length = "video plane length does not match dimensions";
  // Several cases break more than one rule, or only the earliest, to pin the order. The 0 by 0
  // NV12 frame has even sides and matching lengths, so only the size check can refuse it. The 3 by
  // 2 one also has wrong lengths but must report evenness. In the last case 16 bytes is right for
  // 2 by 2 BGRA, and the single byte in the second plane is what fails.
  const Case cases[] = {
      {frame(FrameFormat::Bgra, 16384, 1, 16384 * 4, 0), std::nullopt},
      {frame(FrameFormat::Bgra, 16385, 1, 16385 * 4, 0), size},
      {frame(FrameFormat::Bgra, 0, 1, 0, 0), size},
      {frame(FrameFormat::Nv12, 0, 0, 0, 0), size},
      {frame(FrameFormat::Nv12, 3, 2, 0, 0), even},
      {frame(FrameFormat::Nv12, 4, 2, 8, 4), std::nullopt},
      {frame(FrameFormat::Nv12Full, 4, 2, 8, 3), length},
      {frame(FrameFormat::Bgra, 2, 2, 16, 1), length},
  };
  for (const Case& c : cases) {
    // A new surface for each case, so a null frame after an error shows that nothing was stored.
    NativeSurface surface;
    const auto w = c.frame.width;
    const auto result = surface.push_frame(c.frame, 7);
    if (c.error) {
      ASSERT_FALSE(result.has_value()) << w;
      EXPECT_EQ(result.error(), *c.error);
      EXPECT_EQ(surface.shown().frame, nullptr);
    } else {
      ASSERT_TRUE(result.has_value()) << result.error();
      // The helper leaves the frame's id at 0, so 7 can only come from the argument to the push.
      EXPECT_EQ(surface.shown().frame->id, 7u);
      EXPECT_EQ(surface.shown().frame->orientation, (std::array<std::int8_t, 4>{1, 0, 0, 1}));
    }
  }
}

TEST(NativeSurface, FailedPushKeepsTheFrameAndSkipsTheObserver) {
  NativeSurface surface;
  int calls = 0;
  surface.set_frame_observer(std::make_shared<std::function<void()>>([&] { ++calls; }));
  ASSERT_TRUE(surface.push_frame(frame(FrameFormat::Bgra, 1, 1, 4, 0), 1).has_value());
  const auto first = surface.shown().frame;
  EXPECT_FALSE(surface.push_frame(frame(FrameFormat::Bgra, 1, 1, 3, 0), 2).has_value());
  // Comparing pointers shows that the very same frame object is still current, not an equal copy.
  EXPECT_EQ(surface.shown().frame, first);
  // The one call came from the first push; the refused frame, one byte short of the 4 it needs,
  // added none.
  EXPECT_EQ(calls, 1);
}

// Notes count by kind; the latest is the one with the latest submission, ties to the newer.
TEST(NativeSurface, TimingNotesCountAndKeepTheLatestSubmission) {
  NativeSurface surface;
  std::vector<std::uint64_t> seen;
  surface.set_timing_observer(
      std::make_shared<std::function<void(const SurfaceTiming&)>>([&](const SurfaceTiming& t) { seen.push_back(t.frame_id); }));
  // A fixed time point instead of the clock makes the tie between the first two notes exact.
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::seconds(10);
  surface.note_timing({.submitted = t0, .frame_id = 1});
  surface.note_timing({.submitted = t0, .frame_id = 2});
  EXPECT_EQ(surface.latest_timing()->frame_id, 2u);
  surface.note_timing({.submitted = t0 + std::chrono::seconds(1), .frame_id = 3});
  // This note has the latest completion time but was submitted a second before frame 3, so it
  // raises the completed count without becoming the latest.
  surface.note_timing({.submitted = t0, .completed = t0 + std::chrono::seconds(2), .frame_id = 4});
  EXPECT_EQ(surface.latest_timing()->frame_id, 3u);  // a late completion of an older frame
  EXPECT_EQ(surface.submitted_count(), 3u);
  EXPECT_EQ(surface.completed_count(), 1u);
  // The observer receives each note in call order, including the one that did not become the
  // latest.
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace kelp::draw
