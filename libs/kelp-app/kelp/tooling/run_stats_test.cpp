// The statistics a headless run prints at its end.
#include "kelp/tooling/run_stats.h"

#include <gtest/gtest.h>

namespace kelp::tooling::headless {
namespace {

// The input is unsorted on purpose: without the sort, index 2 would hold 4 and not the expected 3.
TEST(HeadlessRunStats, QuantilesTakeTheRoundedIndexOfTheSortedTimes) {
  const std::vector<double> times{5, 1, 4, 2, 3};
  EXPECT_EQ(quantile(times, 0.5), 3);
  EXPECT_EQ(quantile(times, 0.95), 5);  // round(3.8) = 4
  EXPECT_EQ(quantile(times, 0.25), 2);  // round(1.0)
  EXPECT_EQ(quantile({}, 0.5), 0);
}

TEST(HeadlessRunStats, ARunOfOneFrameReportsItsTimeEverywhere) {
  const RunStats one{.fps = 60, .gpu_init_ms = 12.34, .frame_ms = {2.5}, .instances = 17, .layout_nodes = 9, .glyphs = 40};
  EXPECT_EQ(statistics_lines(one),
            "kelp: 1 frames at 60 fps, gpu init 12.3 ms, first frame 2.50 ms, frame cpu mean 2.500 ms p50 2.500 p95 "
            "2.500 max 2.500, 17 instances\n"
            "kelp: animating frames 0 (cpu p50 0.000 p95 0.000 ms), at-rest frames 0 (the window draws none; forced "
            "cpu p50 0.000 p95 0.000 ms), layout nodes 9, glyphs 40\n");
}

TEST(HeadlessRunStats, TheMeanLeavesTheFirstFrameOut) {
  // The mean is (1 + 2 + 3) / 3 = 2, while the quantiles still include the first frame: p95 is
  // round(2.85) = 3, the 10.
  const RunStats run{.fps = 29.97, .frame_ms = {10, 1, 2, 3}, .animating_ms = {1, 2}, .resting_ms = {3}};
  const std::string lines = statistics_lines(run);
  EXPECT_NE(lines.find("4 frames at 29.97 fps"), std::string::npos) << lines;
  EXPECT_NE(lines.find("first frame 10.00 ms, frame cpu mean 2.000 ms p50 3.000 p95 10.000 max 10.000"),
            std::string::npos)
      << lines;
  // Two times at q 0.5 give index 0.5, which rounds up to 1, so p50 is the larger one.
  EXPECT_NE(lines.find("animating frames 2 (cpu p50 2.000 p95 2.000 ms), at-rest frames 1"), std::string::npos)
      << lines;
  EXPECT_EQ(wall_line(120, 2.0), "kelp: 120 frames in 2.00 s wall (60.0 frames/s)\n");
}

}  // namespace
}  // namespace kelp::tooling::headless
