#pragma once
// The single finger a window follows and the catch of the scroll container it
// drags, which the scroll step plays out as a fling once the finger lets go.

#include <cstdint>

#include "kelp/commit/flat_list.h"

namespace kelp::window_state {

enum class TouchAxis : std::uint8_t { Vertical = 0, Horizontal = 1, None = 2 };

// The container a finger caught and, after the lift, the fling of that axis.
struct FlingState {
  commit::NodeId node = 0;
  double start = 0;   // the container's offset on the axis when the catch began
  bool hold = false;  // the finger is still down: the container does not move by itself
  TouchAxis axis = TouchAxis::None;
};

enum class TouchMode : std::uint8_t { Undecided = 0, ElementDrag = 1, ScrollDrag = 2 };

struct TouchState {
  bool active = false;        // a finger is followed
  bool on_container = false;  // it scrolls a container, or came down on a vertical one
  commit::NodeId container = 0;
  std::uint64_t touch_id = 0;
  float start_x = 0, start_y = 0;  // window points
  double last_time = 0;            // seconds
  float last_travel = 0;           // along the gesture's axis, at the last sample
  float velocity = 0;              // points per second along the gesture's axis
  bool horizontal = false;
  TouchMode mode = TouchMode::Undecided;
};

struct Touch {
  TouchState touch;
  FlingState fling;
};

}  // namespace kelp::window_state
