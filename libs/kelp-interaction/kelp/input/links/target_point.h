#pragma once
// Where an input script acts on a target it names by text: an element (by key
// path or own key), else a link (by its target), else a named mark of a text
// (an anchor), each at the middle of where the last paint drew it.

#include <optional>
#include <string_view>

#include "kelp/el/handler_args.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::links {

// A target with a "/" names the node whose key path is it, ends with "/" and
// it, or ends with its segments (index segments of the path passed over);
// without one, the node whose own key it is. Leaving nodes are passed over. The
// first such node decides: the middle of its drawn rectangle, none when the
// paint drew no rectangle for it. Without such a node: the middle of the first
// line of the first link with that target, else of the first line of the first
// mark whose name the target names. None when nothing matches.
std::optional<el::Point> target_point(const window_state::WindowState& rt, std::string_view target);

}  // namespace kelp::input::links
