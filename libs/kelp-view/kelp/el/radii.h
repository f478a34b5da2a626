#pragma once
// Corner radii in the order top-left, top-right, bottom-right, bottom-left; a
// negative radius asks for a continuous corner.

#include <array>

namespace kelp::el {

using Radii = std::array<float, 4>;

}  // namespace kelp::el
