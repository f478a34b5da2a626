#pragma once
// The Tab order and the building blocks of navigation inside composite
// widgets (lists, trees, grids, menus, listboxes, tab lists, radio groups):
// one Tab stop per composite, the members of a composite, whether the arrow
// keys stay with a node, paging, type-ahead, and the default element that an
// unhandled Enter presses.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::focus {

// Candidates in document order: focusable controls and bound text fields that
// are focusable now and have a tab index of 0 or more.
std::vector<std::uint32_t> tab_candidates(const window_state::WindowState& rt);

// The Tab stops: one per composite (the focused member, else the first current
// item, else the first member), positive tab indices first in ascending order,
// then the rest in document order.
std::vector<std::uint32_t> tab_order(const window_state::WindowState& rt);

// Keeps only text fields, elements with an `on_key` handler and the stops of
// list-like composites ("list", "tree", "grid", "listbox").
void drop_composite_items(std::vector<std::uint32_t>& order, const window_state::WindowState& rt);

// The nearest strict ancestor with the composite flag.
std::optional<std::uint32_t> composite_ancestor(std::span<const commit::FlatNode> nodes, std::uint32_t node);

// "list", "tree", "grid", "menu" or "listbox".
bool is_composite_role(std::string_view role);

// The members of `composite` in document order: candidates for focus that are
// focusable now and whose nearest composite is `composite`.
std::vector<std::uint32_t> composite_items(const window_state::WindowState& rt, std::uint32_t composite);

// The arrow keys stay with the node: a focused link of its text, its own
// `keeps_arrows` flag, or a list-like nearest composite.
bool arrow_container(const window_state::WindowState& rt, std::uint32_t node);

// PageUp (forward false) or PageDown from position `current` of `items`, by the
// height of the nearest scroll container above the current item.
std::size_t page_step(const window_state::WindowState& rt, std::span<const std::uint32_t> items, std::size_t current,
                      bool forward);

// Adds `text` to the type-ahead buffer (emptied after a pause of more than a
// second) and finds the item whose label starts with it; a repeated single
// character steps cyclically from the item after `current`.
std::optional<std::size_t> type_ahead(window_state::WindowState& rt, std::span<const std::uint32_t> items,
                                      std::size_t current, std::string_view text);

// Presses the topmost focusable default element with a press handler; a
// repeat finds it without pressing. False when there is none.
bool press_default(window_state::WindowState& rt, runtime::Tx& tx);

}  // namespace kelp::focus
