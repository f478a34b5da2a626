#pragma once
// Which cells of one frame's window picture have a cause the recording knows for a colour
// change: an element that changed, moves, loops or has new words there, or that declares it
// means the change.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check::regions {

namespace cell_bit {
inline constexpr std::uint8_t moving = 1, intends_flash = 2, intends_snap = 4, intends_changes_twice = 8,
                              changed = 16;
}

struct CellMask {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::vector<std::uint8_t> cells;  // row-major
};

// ORs `bit` into every cell the rect covers once grown by `grow` on each side.
void mark_rect(CellMask& mask, const Box& rect, float grow, std::uint8_t bit);

CellMask frame_mask(const MotionRecording& rec, const std::unordered_set<std::size_t>& looping, std::uint64_t frame,
                    std::uint64_t width, std::uint64_t height);

// Whether the element's painted look changed from frame - 1 into `frame`.
bool painted_changed(const ElementTrack& track, std::uint64_t frame);

}  // namespace kelp::motion_gate::check::regions
