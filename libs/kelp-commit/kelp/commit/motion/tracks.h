#pragma once
// Which nodes the last paint did not show, and where words start for per-word text
// motion.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/flat_list.h"

namespace kelp::commit::motion {

struct MotionTracks {
  // One byte a node of `nodes`, 1 where the last paint did not show it: neither it nor a
  // descendant was visible, or it was painted with an opacity below 1/512. Empty when the
  // paint does not describe `nodes` (stale, or of another list) or the list is empty.
  static std::vector<std::uint8_t> sync(const apply::LastPaint& paint, std::span<const FlatNode> nodes);
};

namespace tracks {
// Appends the byte offsets at or after `start` where a word begins.
void word_starts(std::string_view text, std::size_t start, std::vector<std::size_t>& out);
}  // namespace tracks

}  // namespace kelp::commit::motion
