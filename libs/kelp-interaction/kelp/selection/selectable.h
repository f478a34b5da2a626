#pragma once
// Which flat nodes hold selectable text, where the selection's ends lie in the
// current nodes, and the selection as byte ranges of nodes in document order.
// Everything reads the flat nodes of the last commit through a hit view (which
// knows what is leaving, hidden or outside an open modal) and changes nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/input/hit.h"
#include "kelp/window_state/selection_state.h"

namespace kelp::selection {

// One end of the selection resolved for this frame: a live text node.
struct SelectionPoint {
  std::uint32_t node = 0;
  bool operator==(const SelectionPoint&) const = default;
};

// Document order: compared word by word.
using OrderKey = std::array<std::uint64_t, 3>;

// A byte range of one node's text: start < end <= the text's length.
struct SelectedRange {
  std::uint32_t node = 0;
  std::uint64_t start = 0, end = 0;
  bool operator==(const SelectedRange&) const = default;
};

// What the selection reads: the nodes with their liveness, and the state.
struct Doc {
  const input::HitView& v;
  const window_state::SelectionState& s;
};

// Not leaving, not hidden, inside an open modal.
bool is_live(const input::HitView& v, std::uint32_t i);
// A live node with a selectable, non-secure text body and no edit state.
bool is_selectable(const input::HitView& v, std::uint32_t i);
// The nearest strict ancestor marked as a selection scope.
std::optional<std::uint32_t> scope_node(const input::HitView& v, std::uint32_t i);
// Selectable text whose nearest scope is `scope`.
bool in_scope(const input::HitView& v, std::uint32_t i, std::uint32_t scope);
std::string_view node_text(const input::HitView& v, std::uint32_t i);
// The first live node whose key path equals `key`.
std::optional<std::uint32_t> find_node(const input::HitView& v, std::string_view key);
// The selectable texts of a scope, in flat order.
std::vector<std::uint32_t> scope_texts(const input::HitView& v, std::uint32_t scope);

std::optional<SelectionPoint> point_for_key(const input::HitView& v, std::string_view key);
std::optional<SelectionPoint> anchor_point(const Doc& d);
// The anchor itself when the focus has no text of its own.
std::optional<SelectionPoint> focus_point(const Doc& d, std::optional<SelectionPoint> anchor);
OrderKey point_order(SelectionPoint p);
std::optional<std::string_view> point_scope(const input::HitView& v, SelectionPoint p);
std::string_view point_key(const input::HitView& v, SelectionPoint p);
inline std::string_view point_text(const input::HitView& v, SelectionPoint p) { return node_text(v, p.node); }

std::vector<SelectedRange> selected_ranges(const Doc& d);
bool is_backward(const Doc& d);

}  // namespace kelp::selection
