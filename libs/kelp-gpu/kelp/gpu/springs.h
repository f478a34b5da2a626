#pragma once
// Spring tracks for the GPU: the motion engine's prepared spring segments in the storage
// layout the springs shader reads (48 bytes a track, three tracks a node).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp_motion/segment.h"

namespace kelp::gpu {

enum class SpringKind : std::uint32_t { Rest = 0, Under = 1, Critical = 2, Over = 3 };

struct SpringTrack {
  float abcd[4] = {0, 0, 0, 0};
  float rates[2] = {0, 0};
  float goal = 0;
  SpringKind kind = SpringKind::Rest;
  float start[2] = {0, 0};  // whole seconds, fraction
  float duration = 0;
  float pad = 0;
};
static_assert(sizeof(SpringTrack) == 48);

struct SpringNode {
  SpringTrack x;
  SpringTrack y;
  SpringTrack opacity;
};
static_assert(sizeof(SpringNode) == 144);

// One node per animated node, and for every instance of the stream its node's index.
struct GpuSprings {
  std::vector<SpringNode> nodes;
  std::vector<std::uint32_t> ids;
};

// The track of a lane resting at `goal` and moving by `segment` (offsets from the goal);
// none for a segment that is not a spring (decays, tweens, cubics).
std::optional<SpringTrack> spring_track(const kelp_motion::Segment& segment, float goal);

// A time on the tracks' clock as (whole seconds, fraction).
std::array<float, 2> split_time(double seconds);

// Per node the largest start + duration of its three tracks (NaN ignored); and the largest of all.
struct SettleTimes {
  std::vector<double> nodes;
  double latest = 0;
};
SettleTimes settle_times(std::span<const SpringNode> nodes);

// Stops the program unless nodes and ids are non-empty and every id names a node.
void check_springs(const GpuSprings& springs);

}  // namespace kelp::gpu
