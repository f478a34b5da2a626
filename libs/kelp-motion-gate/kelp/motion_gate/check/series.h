#pragma once
// One value read frame by frame through a run, scanned for changes that land badly: a step
// between frames that hold still ("snap"), a step out that comes back or a drift that snaps
// back ("flash"), and one change landed as two with a short rest between ("changes-twice").
// The scan knows nothing of elements or colours: a distance of 1 is one unit of the limits.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kelp::motion_gate::check::series {

using Value = std::array<float, 6>;

struct SeriesSample {
  bool present = false;
  Value value{};
};

struct SeriesLimits {
  std::uint64_t min_rest_frames = 2;
  std::uint64_t max_rest_frames = 15;
  std::uint64_t window_frames = 24;
  float snap = 1;
  float flash = 0.5f;
  float rest = 0.04f;
};

struct SeriesFinding {
  std::string_view kind;
  std::uint64_t at = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  float size = 0;
  bool operator==(const SeriesFinding&) const = default;
};

// The weight of the step into a frame.
using Weight = std::function<float(std::uint64_t)>;

// Findings sorted by `at`; those of one frame in the order found.
std::vector<SeriesFinding> scan(std::span<const SeriesSample> samples, const SeriesLimits& limits,
                                const Weight& weight);

// The distance of `p` from the segment from `a` to `b`.
float segment_distance(const Value& p, const Value& a, const Value& b);

float unit_weight(std::uint64_t frame);

// round(seconds × fps) as a frame count, halves away from zero, saturating at both ends.
std::uint64_t rounded_frames(double seconds, double fps);

// The limits of a run at `fps` with the defect table's thresholds and the given rest.
SeriesLimits limits_for(double fps, float rest);

}  // namespace kelp::motion_gate::check::series
