#pragma once
// The caret of the focused text field in window points: where the frame
// driver and the commit keep it, and how one field's caret is placed (its
// box as scrolled, its content insets, the text's alignment and the caret's
// place in the laid-out text).

#include <cstdint>
#include <optional>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/handler_args.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::caret {

// The caret of the focused text field of `nodes[index]` (x, y, width, height);
// none when the node is not a focused field with a text and a layout. A node
// past the list stops the program.
std::optional<el::Rect> caret_rect(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes,
                                   std::uint32_t index);

// The caret's byte offset in the text as shown: a hidden secure field shows one bullet
// per character, or a fixed mask.
std::uint32_t shown_offset(const el::EditState& state);

// Refreshes the runtime's caret from the first focused field of `nodes`
// (the runtime's own list when none). True when the caret changed.
bool sync_caret(window_state::WindowState& rt, std::optional<std::span<const commit::FlatNode>> nodes = std::nullopt);

}  // namespace kelp::caret
