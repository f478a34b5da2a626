#pragma once
// What a tooling trace reads of a window's runtime beyond its elements: why
// the last paint animated, the retargets the motion store counted since the
// previous read, the tracks it sampled in the frame and the warnings the
// commit recorded. Counting and warnings cost work, so the runtime keeps them
// only once a tooling run has asked for them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp_motion/store/tracks.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::trace_reads {

// The paint's animation reasons of the last frame (one bit per reason, the
// trace's reason table); 0 for a runtime painted by another road.
std::uint16_t anim_reasons(const Runtime& rt);
// The last frame painted a playing video.
bool video_frame(const Runtime& rt);

// The motion store counts, from now on, the spring lanes retargeted in flight
// and the largest jump of velocity a retarget caused.
void count_retargets(Runtime& rt);
struct Retargets {
  std::uint64_t lanes = 0;
  float velocity_error = 0;  // points per second
};
// What was counted since the previous call; none while nothing counts.
std::optional<Retargets> take_retargets(Runtime& rt);

// The tracks the motion store sampled in the last step, the element named by
// its key path ("node:" and the node number without one), sorted by name,
// property and flag, without repeats.
std::vector<kelp_motion::tracks::Listing> sampled_tracks(const Runtime& rt);

// The commit records its warnings from now on (a duplicate matched id, say).
void keep_warnings(Runtime& rt);
// The warnings recorded so far; none while they are not kept.
std::optional<std::vector<std::string>> warnings(const Runtime& rt);

}  // namespace kelp::runtime::trace_reads
