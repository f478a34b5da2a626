#pragma once
// The sizes of an overlay's GPU surface: its points times the scale it is
// drawn at, in whole pixels.

#include <cstdint>
#include <optional>

#include "kelp/windows/overlay/placement.h"

namespace kelp::windows::overlay {

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// At the first configuration: each side to the nearest pixel (halves away
// from zero), clamped to the u32 range.
PhysicalSize configured_size(Size points, float scale);
// At a resize: the same, but never below one pixel.
PhysicalSize resized_size(Size points, float scale);

// Whether a new scale is a change worth a reconfiguration (more than the f32
// machine epsilon away from the stored one).
bool scale_changed(float stored, float next);

// A configuration from the compositor: a zero side keeps the current one.
Size configured_points(Size current, std::uint32_t width, std::uint32_t height);

}  // namespace kelp::windows::overlay
