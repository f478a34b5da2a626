/*
 * Turns the timings and counts of a finished run into printable text. The quantile and mean
 * helpers reduce the time lists to single figures, and the line builders pass those through one
 * formatter. No state is kept between calls, and an empty list yields 0 throughout, so a run
 * without frames still prints.
 */
#include "kelp/tooling/run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "kelp/tooling/record/video_args.h"

namespace kelp::tooling::headless {
namespace {

std::string printed(const char* format, auto... values) {
  // The first pass only measures; a negative result, an encoding error, becomes an empty string.
  const int n = std::snprintf(nullptr, 0, format, values...);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  // The extra byte is the string's own terminator, without which snprintf would cut the last
  // character.
  std::snprintf(out.data(), out.size() + 1, format, values...);
  return out;
}

// The mean of the frames after the first, or the first's own time alone.
double mean_after_first(const std::vector<double>& times) {
  if (times.empty()) return 0;
  if (times.size() == 1) return times.front();
  // The 0.0 keeps the sum in double; an integer 0 would truncate at each addition.
  return std::accumulate(times.begin() + 1, times.end(), 0.0) / static_cast<double>(times.size() - 1);
}

}  // namespace

double quantile(std::vector<double> times, double q) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  // Halves round away from zero: four times at q 0.5 give 1.5, hence index 2.
  const auto at = static_cast<std::size_t>(std::llround(q * static_cast<double>(times.size() - 1)));
  return times[std::min(at, times.size() - 1)];
}

std::string statistics_lines(const RunStats& s) {
  const double first = s.frame_ms.empty() ? 0 : s.frame_ms.front();
  std::string out = printed(
      "kelp: %zu frames at %s fps, gpu init %.1f ms, first frame %.2f ms, frame cpu mean %.3f ms p50 %.3f p95 %.3f "
      "max %.3f, %llu instances\n",
      s.frame_ms.size(), record::shortest_decimal(s.fps).c_str(), s.gpu_init_ms, first, mean_after_first(s.frame_ms),
      quantile(s.frame_ms, 0.5), quantile(s.frame_ms, 0.95), quantile(s.frame_ms, 1),
      static_cast<unsigned long long>(s.instances));
  out += printed(
      "kelp: animating frames %zu (cpu p50 %.3f p95 %.3f ms), at-rest frames %zu (the window draws none; forced cpu "
      "p50 %.3f p95 %.3f ms), layout nodes %llu, glyphs %llu\n",
      s.animating_ms.size(), quantile(s.animating_ms, 0.5), quantile(s.animating_ms, 0.95), s.resting_ms.size(),
      quantile(s.resting_ms, 0.5), quantile(s.resting_ms, 0.95), static_cast<unsigned long long>(s.layout_nodes),
      static_cast<unsigned long long>(s.glyphs));
  return out;
}

std::string wall_line(std::uint64_t frames, double wall_seconds) {
  // Zero or negative seconds report a rate of 0 instead of dividing.
  const double rate = wall_seconds > 0 ? static_cast<double>(frames) / wall_seconds : 0;
  return printed("kelp: %llu frames in %.2f s wall (%.1f frames/s)\n", static_cast<unsigned long long>(frames),
                 wall_seconds, rate);
}

}  // namespace kelp::tooling::headless
