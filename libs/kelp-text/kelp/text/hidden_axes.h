#pragma once
// Values for a variable face's hidden axes at a weight, interpolated from its named instances.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/text/style.h"

namespace kelp::text::hidden_axes {

std::vector<Variation> apply(std::span<const std::uint8_t> font, std::uint32_t index, float weight);

}  // namespace kelp::text::hidden_axes
