#pragma once
// A drag of files from another application over the window: its paths, its
// last position, the element it was last found over and the one that was
// last told that files hover over it.

#include <optional>
#include <string>
#include <vector>

#include "kelp/el/handlers.h"

namespace kelp::window_state {

struct DropTargetKey {
  std::string key;
  bool accepted = false;
  bool operator==(const DropTargetKey&) const = default;
};

struct DropHover {
  std::string key;
  bool accepted = false;
  el::BoolTxHandler handler;  // the handler that heard "entered"
};

struct DropState {
  bool active = false;
  bool move_queued = false;
  std::vector<std::string> paths;
  std::optional<el::Point> last_point;
  std::optional<DropTargetKey> current;
  std::optional<DropHover> hover;
};

}  // namespace kelp::window_state
