#include "kelp/selection/rows/row_values.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/text/hash.h"

namespace kelp::selection::rows {
namespace {

struct RowSpan {
  std::string list;
  std::uint64_t first = 0, end = 0;  // rows the selection covers whole
};

// The rows of each live stack that lie strictly between the ends: between the
// ends' rows when an end lies in the stack, and every row on the side of an end
// that lies before or after the stack's element.
std::vector<RowSpan> spans_between_ends(const RowsCx& cx, const Point& a, const Point& f) {
  const OrderKey ka = point_order(cx, a), kf = point_order(cx, f);
  const OrderKey& lo = std::min(ka, kf);
  const OrderKey& hi = std::max(ka, kf);
  std::vector<RowSpan> spans;
  for (const auto& [key, state] : cx.stacks) {
    if (!rows_selectable(cx, key)) continue;
    const std::uint64_t word = 2ull * *find_node(cx.v, key) + 1;
    if (lo[0] > word || hi[0] < word) continue;
    const std::uint64_t first = lo[0] == word ? lo[1] + 1 : 0;
    const std::uint64_t end = hi[0] == word ? hi[1] : state.list.row_count();
    if (first < end) spans.push_back({.list = key, .first = first, .end = end});
  }
  return spans;
}

}  // namespace

std::optional<std::uint64_t> row_hash(const input::HitView& v, std::string_view row_path) {
  const std::optional<std::uint32_t> row = find_node(v, row_path);
  if (!row) return std::nullopt;
  text::KeyHasher h;
  const std::uint32_t end = commit::subtree_end(v.nodes, *row);
  for (std::uint32_t i = *row; i < end; ++i) {
    if (!is_selectable(v, i)) continue;
    h.write_str(v.nodes[i].key_path);
    h.write_str(node_text(v, i));
  }
  return h.finish();
}

bool row_changed(const RowsCx& cx, window_state::SelectionState& s) {
  if (!s.anchor_key) return false;
  const std::optional<Point> anchor = anchor_point(cx, s);
  const std::optional<Point> focus = anchor ? focus_point(cx, s, anchor) : std::nullopt;
  if (!anchor || !focus || *anchor == *focus) return false;
  for (const RowSpan& span : spans_between_ends(cx, *anchor, *focus)) {
    const runtime::virtual_list::VirtualList& list = cx.stacks.find(span.list)->second.list;
    // Only the rows of the built window can be read.
    const std::uint64_t first = std::max(span.first, list.start);
    const std::uint64_t end = std::min({span.end, list.end, list.row_count()});
    for (std::uint64_t r = first; r < end; ++r) {
      std::string row_path = span.list + "/" + list.row_keys[r];
      const std::optional<std::uint64_t> value = row_hash(cx.v, row_path);
      if (!value) continue;
      const auto [at, fresh] = s.row_values.try_emplace(std::move(row_path), *value);
      if (!fresh && at->second != *value) return true;
    }
  }
  return false;
}

}  // namespace kelp::selection::rows
