#include "kelp/selection/rows/ranges.h"

#include <algorithm>
#include <variant>

namespace kelp::selection::rows {
namespace {

struct RangeEnd {
  Point point;
  std::uint64_t offset = 0;
  OrderKey order{};
};

// The end's offset when it is a live point on `node`; none otherwise.
std::optional<std::uint64_t> live_offset(const RangeEnd& e, std::uint32_t node) {
  const auto* live = std::get_if<LivePoint>(&e.point);
  if (live == nullptr || live->node != node) return std::nullopt;
  return e.offset;
}

}  // namespace

std::vector<SelectedRange> selected_ranges(const RowsCx& cx, const window_state::SelectionState& s) {
  const std::optional<Point> a = anchor_point(cx, s);
  const std::optional<Point> f = a ? focus_point(cx, s, a) : std::nullopt;
  if (!a || !f) return {};
  if (std::holds_alternative<LivePoint>(*a) && std::holds_alternative<LivePoint>(*f)) {
    return selection::selected_ranges({cx.v, s});
  }
  if (*a == *f) return {};  // one text of a row that is not built
  const RangeEnd anchor{.point = *a, .offset = s.anchor_offset, .order = point_order(cx, *a)};
  const RangeEnd focus{.point = *f, .offset = s.focus_offset, .order = point_order(cx, *f)};
  const bool anchor_first = anchor.order < focus.order;
  const RangeEnd& start = anchor_first ? anchor : focus;
  const RangeEnd& end = anchor_first ? focus : anchor;
  const std::optional<std::string> scope_key = point_scope(cx, *a);
  const std::optional<std::uint32_t> scope = scope_key ? find_node(cx.v, *scope_key) : std::nullopt;
  if (!scope) return {};
  std::vector<SelectedRange> out;
  for (const std::uint32_t i : scope_texts(cx.v, *scope)) {
    const OrderKey key = node_order(cx, i);
    if (key < start.order || end.order < key) continue;
    const std::uint64_t n = node_text(cx.v, i).size();
    const std::uint64_t from = std::min(live_offset(start, i).value_or(0), n);
    const std::uint64_t to = std::min(live_offset(end, i).value_or(n), n);
    if (from < to) out.push_back({i, from, to});
  }
  return out;
}

}  // namespace kelp::selection::rows
