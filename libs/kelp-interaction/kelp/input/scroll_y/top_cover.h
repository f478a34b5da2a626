#pragma once
// The band at the top of a vertical scroll container that stuck elements cover, as
// the last paint drew them: a target revealed below it must clear it. A target that
// lies inside a stuck element and is fully visible needs no reveal at all.

#include <span>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/window_state/painted.h"

namespace kelp::input::scroll_y {

struct TopCover {
  bool stuck_and_visible = false;  // the target lies in a stuck element, fully in view
  float height = 0;                // points covered below the container's drawn top
};

// `container_key` is the container's key path; `target_key` the target's own key or
// key path. Nodes the last paint did not draw cover nothing.
TopCover top_cover(std::span<const commit::FlatNode> nodes, const window_state::PaintedInput& painted,
                   std::string_view container_key, std::string_view target_key);

}  // namespace kelp::input::scroll_y
