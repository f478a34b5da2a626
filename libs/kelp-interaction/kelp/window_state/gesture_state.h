#pragma once
// The direct scroll gesture of a window: its axis, whether the contact still
// rests on the content, and the scroll container it moves.

#include <cstdint>

#include "kelp/commit/flat_list.h"

namespace kelp::window_state {

enum class GestureAxis : std::uint8_t { vertical = 0, horizontal = 1, none = 2 };

// The direct scroll gesture of a window, kept with its pointer routing.
struct GestureState {
  GestureAxis axis = GestureAxis::none;
  bool held = false;  // the contact still rests on the content
  commit::NodeId container = 0;
};

}  // namespace kelp::window_state
