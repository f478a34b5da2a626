#pragma once
// Which flat nodes are still (no motion given this commit, or drawn invisible),
// and where words start for per-word text motion.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::motion {

struct MotionTracks {
  // marks: 1 where the node was given motion this commit; drawn_opacity: per node.
  static std::vector<bool> sync(bool drawn_current, std::span<const std::uint8_t> marks,
                                std::span<const FlatNode> nodes, std::span<const float> drawn_opacity);
};

namespace tracks {
// Appends the byte offsets at or after `start` where a word begins.
void word_starts(std::string_view text, std::size_t start, std::vector<std::size_t>& out);
}  // namespace tracks

}  // namespace kelp::commit::motion
