#pragma once
// The secondary (right) pointer button: a press and a release over the same
// target make a click. A link of a text asks for the link's secondary action;
// selectable text selects the word under the pointer and offers a menu to copy
// the selection; a text field's click opens its context menu; any other target
// hears `on_secondary_press`. A click on a bare title-bar area asks the window
// host for its title-bar action instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/window_state/secondary_press.h"

namespace kelp::runtime {
class Tx;
}  // namespace kelp::runtime
namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::secondary {

// What a secondary press leaves for its release besides its target (the
// target is the pointer state's `secondary_press`).

void on_secondary_press(window_state::WindowState& rt, float x, float y);
void on_secondary_release(window_state::WindowState& rt, float x, float y);
// The key path of the element a secondary click at the point is for.
std::optional<std::string> target_at(const window_state::WindowState& rt, float x, float y);
// The pick of the selection menu: "copy" puts the captured text on the clipboard.
void copy_menu_pick(std::optional<std::string> text, std::optional<std::string_view> id, runtime::Tx& tx);

}  // namespace kelp::secondary
