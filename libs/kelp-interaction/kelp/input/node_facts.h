#pragma once
// Small reads of a flat node that the keyboard code shares: its interaction
// record (defaults when it has none), whether it is a text field bound to the
// application's edit state, and lookups by key path.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kelp/commit/flat_list.h"

namespace kelp::el {
struct ControlRecord;
struct Handlers;
}  // namespace kelp::el

namespace kelp::input::node_facts {

const el::ControlRecord& interaction_of(const commit::FlatNode& n);

// A text field whose edit state the application owns.
bool bound_field(const commit::FlatNode& n);
// The node may take the keyboard: a focusable or interactive control, or a bound text field.
bool takes_keys(const commit::FlatNode& n);
// A candidate for focus moves: a focusable control or a bound text field.
bool focus_candidate(const commit::FlatNode& n);
// The element's control record names the element it acts for (a menu's panel
// names its trigger): it takes part in focus, so a press inside it gives it
// the focus, which it keeps, as a focusable element does. A tab index alone
// only orders Tab stops.
bool has_focus_entry(const commit::FlatNode& n);


// The node at `i`; a position past the list stops the program.
const commit::FlatNode& node_at(std::span<const commit::FlatNode> nodes, std::uint32_t i);

}  // namespace kelp::input::node_facts
