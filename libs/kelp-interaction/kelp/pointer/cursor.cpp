// The cursor for the stored pointer position.

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {

el::Cursor named(el::CursorKind kind) { return el::Cursor{.kind = kind, .bytes = {}, .hotspot = {}}; }

// The node whose cursor applies. A press pins the answer to the pressed element wherever the
// pointer goes, and gives none once that element is gone or no longer eligible.
std::optional<std::uint32_t> candidate(const window_state::WindowState& rt, const input::HitView& v) {
  const window_state::PointerState& ptr = rt.input.pointer;
  if (ptr.press) {
    // Text selection by dragging chooses its own element; otherwise the pressed one.
    if (rt.selection.state.dragging) return std::nullopt;
    const std::optional<input::hit::LiveNode> n = input::hit::find_live_by_key(v, ptr.press->key);
    return n && n->eligible ? std::optional(n->node) : std::nullopt;
  }
  const window_state::HoverState& hover = rt.input.hover;
  // While `hover.moving` is set, the stored hover target wins over whatever lies under the point;
  // if it is no longer live and eligible, the lookup falls through to the point.
  if (hover.moving && !ptr.secondary_press && hover.target) {
    const std::optional<input::hit::LiveNode> n = input::hit::find_live_by_key(v, *hover.target);
    if (n && n->eligible) return n->node;
  }
  if (const std::optional<std::uint32_t> top = input::hit::topmost_at(v, ptr.pos);
      top && input::hit::is_selectable_text(v.nodes[*top]) && !v.nodes[*top].edit)
    return top;
  return input::hit::press_target_at(v, ptr.pos);
}

}  // namespace

std::optional<el::Cursor> cursor_at(const window_state::WindowState& rt) {
  const window_state::PointerState& ptr = rt.input.pointer;
  const el::Point p = ptr.pos;
  // Half-open on both axes: in a viewport 800 wide, 799.5 is inside and 800 is not. The negated
  // form also turns away a NaN coordinate.
  if (!ptr.inside || !(0 <= p.x && p.x < rt.viewport[0] && 0 <= p.y && p.y < rt.viewport[1])) return std::nullopt;
  const input::HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> c = candidate(rt, v);
  if (!c) return std::nullopt;
  const commit::FlatNode& n = v.nodes[*c];
  const std::optional<el::Cursor>& own = input::handlers_of(n).cursor;
  // This comes before the walk to the parents, so a cursor declared further up cannot replace the
  // text cursor of a field.
  if (!own && (n.edit || n.role == "textbox")) return named(el::CursorKind::Text);
  // Over a link the pointer cursor wins even against a declared one, except on an editable node
  // that declares its own.
  const bool link_rule_applies = !(own && n.edit);
  if (link_rule_applies && input::hit::is_selectable_text(n) && !rt.selection.state.dragging && v.link_at && v.link_at(*c, p))
    return named(el::CursorKind::Pointer);
  for (std::optional<std::uint32_t> a = c; a; a = v.nodes[*a].parent)
    if (const auto& declared = input::handlers_of(v.nodes[*a]).cursor) return declared;
  return std::nullopt;
}

}  // namespace kelp::pointer
