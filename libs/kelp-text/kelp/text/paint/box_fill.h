#pragma once
// Small painting helpers of the display-list build: the fill of a bordered box, fade
// changes and the soft-edge length of a scroll fade.

#include <array>
#include <cstdint>
#include <utility>

#include "kelp/draw/instance.h"

namespace kelp::text::paint {

// The kind-0 instance that fills a box without its border (inset under an opaque border
// of a rounded box).
draw::Instance inner_fill(const draw::Instance& box, bool inset_allowed);

struct OptionalQuad {
  std::uint32_t present = 0;
  std::array<float, 4> values{};
};

bool fade_changed(const OptionalQuad& a, const OptionalQuad& b);

// The fade length (negated for a linear fade) and the ramp point at the edge.
std::pair<float, float> fade_alpha(std::uint64_t spec, float full_length, double distance, float rate);

}  // namespace kelp::text::paint
