#pragma once
// Painted changes that land badly, element by element and property by property: a colour,
// corner, blur, border, effect or image that snaps, flashes or changes twice, and two
// overlapping surfaces that trade places in paint order.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kelp/motion_gate/check/painted_table.h"
#include "kelp/motion_gate/check/series.h"
#include "kelp/motion_gate/defects.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check::painted {

struct PaintedDiff {
  std::size_t track = 0;
  std::string label;
  std::string message;
  std::string_view kind;
  std::uint64_t frame = 0;
  bool operator==(const PaintedDiff&) const = default;
};

// The frame of one track as the painted checks use it: the sample, or none where the
// element is absent, faint, leaving, moving or changed on purpose.
struct FrameEntry {
  const TrackSample* sample = nullptr;
  PaintedState state;
};

std::vector<FrameEntry> frame_entries(const MotionRecording& rec, const ElementTrack& track);

// The weight of the step into frame `i` of one property: the larger of the two frames'
// weights by what shows of the element and its opacity.
float painted_weight(std::span<const FrameEntry> entries, const PaintedProperty& row, const MotionRecording& rec,
                     std::uint64_t i);

// Property findings in track, row and scan order, then paint-order findings by frame.
std::vector<PaintedDiff> diff(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping);

// Whether the element declares, on the frame before `frame` or on it, an intent that
// covers `kind`.
bool intends(const ElementTrack& track, std::uint64_t frame, std::string_view kind);

// The findings less those an element's declared intent excuses, in order.
std::vector<Finding> drop_waived(const MotionRecording& rec, std::vector<Finding> findings);

}  // namespace kelp::motion_gate::check::painted
