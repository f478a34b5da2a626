#pragma once
// What a headless run says of itself at its end: the frame CPU times of all
// its frames and of the animating and resting ones, and the run's counts.

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::tooling::headless {

struct RunStats {
  double fps = 60;
  double gpu_init_ms = 0;
  std::vector<double> frame_ms;      // every simulated frame, in order
  std::vector<double> animating_ms;  // frames after the first that were animating
  std::vector<double> resting_ms;    // frames after the first that were at rest
  std::uint64_t instances = 0;       // of the last frame's display list
  std::uint64_t layout_nodes = 0;
  std::uint64_t glyphs = 0;
};

// The value at index round(q x (n - 1)) of the times in ascending order; 0
// without times.
double quantile(std::vector<double> times, double q);

// The two lines, each ending in a line feed.
std::string statistics_lines(const RunStats& stats);

// "kelp: N frames in S s wall (R frames/s)" and a line feed.
std::string wall_line(std::uint64_t frames, double wall_seconds);

}  // namespace kelp::tooling::headless
