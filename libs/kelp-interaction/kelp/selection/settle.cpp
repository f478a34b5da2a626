#include "kelp/selection/settle.h"

#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/selection/rows/content_hash.h"
#include "kelp/selection/rows/points.h"

namespace kelp::selection {
std::uint64_t content_hash(const input::HitView& v, SelectionPoint a, SelectionPoint f) {
  // Live ends never read kept row texts.
  static const runtime::virtual_list::VirtualStacks no_stacks;
  rows::KeptStore none;
  const rows::RowsCx cx{.v = v, .stacks = v.stacks ? *v.stacks : no_stacks, .states = std::nullopt, .kept = none};
  return rows::content_hash(cx, rows::LivePoint{a.node}, rows::LivePoint{f.node});
}

namespace {

// What lies between the ends as they resolve now, across the rows of the
// window's virtual stacks where it keeps them.
std::uint64_t settled_content(const input::HitView& v, const window_state::SelectionState& s) {
  if (v.stacks != nullptr && v.kept_rows != nullptr) {
    const std::optional<el::HandlerStates> states =
        v.handler_states ? std::optional(v.handler_states()) : std::nullopt;
    const rows::RowsCx cx{.v = v, .stacks = *v.stacks, .states = states, .kept = *v.kept_rows};
    // An end in a row that is not built resolves through the row's kept texts.
    rows::refresh_endpoints(cx, s);
    const std::optional<rows::Point> a = rows::anchor_point(cx, s);
    const std::optional<rows::Point> f = a ? rows::focus_point(cx, s, a) : std::nullopt;
    return a && f ? rows::content_hash(cx, *a, *f) : 0;
  }
  const Doc d{v, s};
  const std::optional<SelectionPoint> a = anchor_point(d);
  const std::optional<SelectionPoint> f = a ? focus_point(d, a) : std::nullopt;
  return a && f ? content_hash(v, *a, *f) : 0;
}

}  // namespace

void settle(const input::HitView& v, window_state::SelectionState& s) {
  const Doc d{v, s};
  const std::optional<SelectionPoint> a = anchor_point(d);
  s.content_hash = settled_content(v, s);
  // The rows between the ends are recorded afresh at the next commit.
  s.row_values.clear();
  if (!a) return;
  const std::optional<std::string_view> scope = point_scope(v, *a);
  s.remembered_scope = std::string(scope.value_or(point_key(v, *a)));
}

void set_range(const input::HitView& v, window_state::SelectionState& s, SelectionPoint from, SelectionPoint to) {
  s.anchor_key = std::string(point_key(v, from));
  s.anchor_text = std::string(point_text(v, from));
  s.anchor_offset = 0;
  if (from == to) {
    s.focus.reset();
    s.focus_offset = s.anchor_text.size();
    s.anchor_range = {0, s.anchor_text.size()};
  } else {
    s.focus = window_state::FocusEnd{.key = std::string(point_key(v, to)), .text = std::string(point_text(v, to))};
    s.focus_offset = s.focus->text.size();
    s.anchor_range = {0, 0};
  }
  s.granularity = window_state::Granularity::character;
  s.dragging = false;
  settle(v, s);
}

}  // namespace kelp::selection
