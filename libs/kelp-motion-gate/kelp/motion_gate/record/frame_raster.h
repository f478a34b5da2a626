#pragma once
// A coarse picture of one frame: one OKLab colour per 12-point square cell.

#include <array>
#include <cstdint>
#include <vector>

namespace kelp::motion_gate {

struct FrameRaster {
  std::vector<std::array<std::int16_t, 3>> cells;  // L, a, b × 8192, row-major
  std::uint64_t cols = 1;
  std::uint64_t rows = 1;
};

}  // namespace kelp::motion_gate
