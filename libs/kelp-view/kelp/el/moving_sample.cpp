/*
 * Looks up a node's painted entry by key, takes the motion sample at the same index, and accepts
 * it if the node moves visibly under the point. The search over frames keeps the accepted sample
 * with the highest order.
 */
#include "kelp/el/moving_sample.h"

#include <algorithm>

namespace kelp::el::motion_gate {

const MotionSample* match(const FrameRecord& frame, std::uint64_t key, float px, float py) {
  const auto& painted = frame.painted;
  // Finds the first entry past the key, so the one before it is the last whose key is not greater.
  const auto after = std::upper_bound(painted.begin(), painted.end(), key,
                                      [](std::uint64_t k, const PaintedEntry& e) { return k < e.key; });
  if (after == painted.begin()) return nullptr;
  const auto index = static_cast<std::size_t>(after - painted.begin()) - 1;
  const PaintedEntry& entry = painted[index];
  if (entry.key != key || index >= frame.samples.size()) return nullptr;
  const MotionSample& sample = frame.samples[index];
  if (sample.state == SampleState::Absent) return nullptr;
  const bool moving =
      std::any_of(sample.amounts.begin(), sample.amounts.end(), [](float a) { return a > 0.05f; }) ||
      sample.state == SampleState::Moving;
  // Every comparison is written so that a NaN fails it.
  const bool inside = px >= entry.x && px <= entry.x + entry.width && py >= entry.y && py <= entry.y + entry.height;
  if (!inside || !moving || !(entry.opacity > 0.02f)) return nullptr;
  return &sample;
}

Best moving_sample_at(std::span<const FrameRecord> frames, std::uint64_t key, float px, float py, Best best) {
  for (const FrameRecord& frame : frames) {
    const MotionSample* sample = match(frame, key, px, py);
    // With >=, a later frame replaces an equal order. The result points into `frames`, which must
    // outlive it.
    if (sample != nullptr && sample->order >= best.order) best = {sample->order, &frame};
  }
  return best;
}

}  // namespace kelp::el::motion_gate
