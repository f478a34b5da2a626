#pragma once
// The selection's ends resolved across the rows of virtual stacks: an end is
// a live text node, or a kept text of a row that is not built. Points order
// in the document: a stack's rows sort after the stack's element and before
// the next node, by row, then by node or by the text's place in its row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kelp/selection/rows/extract.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection::rows {

struct LivePoint {
  std::uint32_t node = 0;
  bool operator==(const LivePoint&) const = default;
};
struct KeptPoint {
  std::string list;      // the stack's key path
  std::size_t text = 0;  // position among the stack's kept texts
  bool operator==(const KeptPoint&) const = default;
};
using Point = std::variant<LivePoint, KeptPoint>;

// Where a key path lies in a stack's rows.
struct Endpoint {
  std::string list;
  std::string row_key;
  std::uint64_t row = 0;
};

// The row of the innermost stack whose rows hold `key_path`; none outside rows.
std::optional<Endpoint> endpoint_of(const runtime::virtual_list::VirtualStacks& stacks, std::string_view key_path);

// The stack's element is live and its rows are not hidden.
bool rows_selectable(const RowsCx& cx, std::string_view list_key);

// The kept text a point names; a position past the kept texts stops the program.
const RowText& kept_text(const RowsCx& cx, const KeptPoint& p);
std::string_view point_key(const RowsCx& cx, const Point& p);
std::string_view point_text(const RowsCx& cx, const Point& p);
// Key path of the point's selection scope.
std::optional<std::string> point_scope(const RowsCx& cx, const Point& p);
OrderKey point_order(const RowsCx& cx, const Point& p);
// Order key of a live node, inside a built row or not.
OrderKey node_order(const RowsCx& cx, std::uint32_t node);

// A live selectable text with that key path, else a kept text of a row
// outside its stack's window.
std::optional<Point> resolve_path(const RowsCx& cx, std::string_view key);
// The ends as stored, checked against their current texts up to the
// offsets in use.
std::optional<Point> anchor_point(const RowsCx& cx, const window_state::SelectionState& s);
std::optional<Point> focus_point(const RowsCx& cx, const window_state::SelectionState& s, const std::optional<Point>& anchor);
bool is_backward(const RowsCx& cx, const window_state::SelectionState& s);

// True when an end is a kept text, or when rows that are not built lie
// between two live ends: the selection's text then needs the rows.
bool covers_hidden_rows(const RowsCx& cx, const window_state::SelectionState& s);

// Each stack keeps exactly the rows that hold an end: without a selection
// every store empties; with one, other rows' texts are dropped, and an end's
// row outside its window is kept so that the end outlives its nodes.
void refresh_endpoints(const RowsCx& cx, const window_state::SelectionState& s);

// Selects from the start of `first`'s text to the end of `last`'s (one point:
// its whole text), remembers the scope and refreshes the kept rows.
void set_from_points(const RowsCx& cx, window_state::SelectionState& s, const Point& first, const Point& last);
// The upkeep after the selection was set directly: kept rows, the settled
// content and the remembered scope.
void after_change(const RowsCx& cx, window_state::SelectionState& s);

}  // namespace kelp::selection::rows
