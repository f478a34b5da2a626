#pragma once
// Finding, among recorded frames, the latest one in which a node is in motion
// at a point while visible.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelp::el::motion_gate {

struct PaintedEntry {
  std::uint64_t key = 0;
  float x = 0, y = 0, width = 0, height = 0;  // window points
  float opacity = 0;
};

// What a node's sample says of its motion: judge by its amounts, moving
// whatever they are, or no sample in this frame.
enum class SampleState : std::uint8_t { ByAmounts, Moving, Absent };

struct MotionSample {
  SampleState state = SampleState::ByAmounts;
  std::array<float, 6> amounts{};
  std::uint32_t order = 0;
};

struct FrameRecord {
  std::vector<PaintedEntry> painted;  // ascending by key
  std::vector<MotionSample> samples;  // parallel to `painted`, possibly shorter
};

struct Best {
  std::uint32_t order = 0;
  const FrameRecord* record = nullptr;
};

// The sample of `key` in `frame` when the frame matches at (px, py), else null.
const MotionSample* match(const FrameRecord& frame, std::uint64_t key, float px, float py);

// The matching record with the greatest order number (the last among equals),
// starting from `best`.
Best moving_sample_at(std::span<const FrameRecord> frames, std::uint64_t key, float px, float py, Best best);

}  // namespace kelp::el::motion_gate
