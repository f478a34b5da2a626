#pragma once
// What a secondary-button press leaves for its release.

#include <cstdint>
#include <optional>

namespace kelp::window_state {

struct PressFlags {
  bool titlebar = false;  // the press hit a bare title-bar area
  // The link of the target's text the press hit, by its index.
  std::optional<std::uint32_t> link;
};

}  // namespace kelp::window_state
