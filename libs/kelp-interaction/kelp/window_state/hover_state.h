#pragma once
// What hover remembers between frames: the listeners under the pointer, the
// delayed elements already told they were entered, the element a press would
// reach, handlers kept for a leave after their element went, and the flags
// that hold hover while content moves under a resting pointer. The timed
// changes themselves wait in the runtime's `delayed_hovers`.

#include <optional>
#include <string>
#include <vector>

#include "kelp/el/handlers.h"

namespace kelp::window_state {

struct RetainedLeave {
  std::string key;
  el::BoolTxHandler handler;
};

struct HoverState {
  std::vector<std::string> hovered;
  std::vector<std::string> notified;
  std::optional<std::string> target;
  std::vector<RetainedLeave> retained;
  bool moving = false;           // hover is held: content moves under a still pointer
  bool motion_override = false;  // the user acts during motion: hover follows anyway
  bool press_rest = false;       // a press happened and the pointer has not moved since
  bool hover_focus = false;      // the focus was given by hover
};

}  // namespace kelp::window_state
