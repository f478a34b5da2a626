#pragma once
// Where a live playground's content starts in a window's node list: the
// first node held directly by the playground's margin, its closed view or
// one of its stages; without one, the content after the window frame's
// wrapper, or the first node.

#include <cstdint>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::apply {

inline constexpr std::string_view kPlaygroundMarginKey = "playground-margin";
inline constexpr std::string_view kPlaygroundClosedKey = "playground-closed";
inline constexpr std::string_view kFrameWrapperKey = "kelp-frame";

// The flat index of the playground's content node (0 for an empty list).
std::uint32_t playground_content(const FlatList& nodes);

}  // namespace kelp::commit::apply
