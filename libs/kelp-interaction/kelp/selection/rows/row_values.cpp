#include "kelp/selection/rows/row_values.h"

#include <algorithm>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/text/hash.h"

namespace kelp::selection::rows {
namespace {

struct RowSpan {
  std::string list;
  std::uint64_t first = 0, end = 0;  // rows strictly between the ends
};

// The rows between the ends when both lie in rows of the same stack.
std::optional<RowSpan> span_between_ends(const RowsCx& cx, const window_state::SelectionState& s) {
  const std::string_view focus_key = s.focus ? std::string_view(s.focus->key) : std::string_view(*s.anchor_key);
  const std::optional<Endpoint> from = endpoint_of(cx.stacks, *s.anchor_key);
  const std::optional<Endpoint> to = endpoint_of(cx.stacks, focus_key);
  if (!from || !to || from->list != to->list) return std::nullopt;
  const auto [lo, hi] = std::minmax(from->row, to->row);
  return RowSpan{.list = from->list, .first = lo + 1, .end = hi};
}

}  // namespace

std::optional<std::uint64_t> row_value(const input::HitView& v, std::string_view row_path) {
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
  if (!anchor || !focus_point(cx, s, anchor)) return false;
  const std::optional<RowSpan> span = span_between_ends(cx, s);
  if (!span) return false;
  const runtime::virtual_list::VirtualList& list = cx.stacks.find(span->list)->second.list;
  // Only the rows of the built window can be read.
  const std::uint64_t first = std::max(span->first, list.start);
  const std::uint64_t end = std::min({span->end, list.end, list.row_count()});
  for (std::uint64_t r = first; r < end; ++r) {
    const std::string& key = list.row_keys[r];
    const std::optional<std::uint64_t> value = row_value(cx.v, span->list + "/" + key);
    if (!value) continue;
    const auto [at, fresh] = s.row_values.try_emplace(key, *value);
    if (!fresh && at->second != *value) return true;
  }
  return false;
}

}  // namespace kelp::selection::rows
