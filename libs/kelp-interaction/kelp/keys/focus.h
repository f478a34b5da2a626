#pragma once
// The keyboard focus of a window runtime: the modal mask that makes
// everything outside an open modal inert, the one operation that moves the
// focus, and whether a node shows the focus ring. Which nodes may take focus
// now is `input::is_focusable`.
// The focused key itself is the runtime's `focused_key`; the rest of the
// record is `KeyState::focus`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kelp/el/edit_field.h"
#include "kelp/el/states.h"

namespace kelp::commit {
struct FlatNode;
}  // namespace kelp::commit

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::focus {

// Finds the topmost modal (an element with a dismiss handler that is not
// leaving and that the motion scene knows with all its ancestors) and
// recomputes which nodes may take input: the modal, everything after it, the
// window's caption buttons, and, to a fixed point, the children of allowed
// nodes and the nodes anchored to an allowed element.
void refresh_modal_mask(window_state::WindowState& rt);

// The node's hover look follows the focus inside it.
bool follows_focus_within(const commit::FlatNode& n);

// Moves the focus to `key` (none clears it) and stores `visible` as the
// focus-visible flag. True when a text field's application state changed.
// `looked_at`, when given, lists (ascending) every node that has an edit record or
// `follows_focus_within`, and maybe others: only these are looked at.
bool set_focus(window_state::WindowState& rt, std::optional<std::string> key, bool visible,
               std::optional<std::span<const std::uint32_t>> looked_at = std::nullopt);

// Brings one text field's application edit state in line with whether it
// holds the focus: its focused flag, line mode, secure and reveal settings, and the composition
// dropped (zero-filled) once the field has lost the focus. True when it changed.
bool sync_edit_focus(const el::EditField& field, const el::HandlerStates& states, bool focused);

// The node shows the visible focus: it is the focused element, or lies inside
// it without a focusable element in between.
bool is_in_focused(const window_state::WindowState& rt, std::uint32_t node);

// The focused node: the first with the focused key path.
std::optional<std::uint32_t> focused_node(const window_state::WindowState& rt);

}  // namespace kelp::focus
