#include "kelp/fields/pointer_route.h"

#include <algorithm>
#include <optional>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/cluster_at_point.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/fields/history.h"
#include "kelp/input/view.h"
#include "kelp/keys/focus.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/range_at.h"

namespace kelp::focus {
namespace {

using window_state::FieldDrag;
using window_state::SelectUnit;
using window_state::EditPhase;

// The field as the event finds it, copied before any handler runs: a handler
// may replace the state the field record lives in.
struct BoundField {
  el::EditField record;
  el::Rc<text::ParaLayout> layout;
};

std::optional<BoundField> bound_field(const window_state::WindowState& rt, const std::string& key) {
  const input::HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> i = input::hit::find_by_key(v, key);
  if (!i || !v.nodes[*i].edit || !v.nodes[*i].edit->field_callbacks.binding) return std::nullopt;
  return BoundField{.record = *v.nodes[*i].edit, .layout = v.nodes[*i].text_layout};
}

// The field's state through its binding, with the line mode and secure
// settings of the element written into it.
el::EditState& edit_state(window_state::WindowState& rt, const BoundField& f, const std::string& key) {
  const el::HandlerStates states = rt.handler_states();
  sync_edit_focus(f.record, states, rt.focused_key == key);
  return f.record.field_callbacks.binding(states);
}

// The text offset under the event's point; none without a text layout.
std::optional<std::size_t> index_at(const window_state::WindowState& rt, const BoundField& f, const el::EditState& s,
                                    const runtime::InputEvent& e) {
  if (!f.layout) return std::nullopt;
  // A single-line field's text is drawn scrolled left: the point lies that much further on.
  const bool single_line = f.record.single_line != 0;
  const float scroll = single_line ? fields::stored_scroll(rt.text_cx.get(), e.key) : 0.0f;
  return text::cluster_at_point(s, *f.layout, single_line, e.local.x + scroll, e.local.y, rt.scale);
}

SelectUnit unit_of(std::uint8_t count) {
  return count >= 3 ? SelectUnit::line : count == 2 ? SelectUnit::word : SelectUnit::character;
}

bool press(window_state::WindowState& rt, const BoundField& f, const runtime::InputEvent& e, const window_state::EditPointerEntry& g,
           runtime::Tx& tx) {
  set_focus(rt, e.key, false);
  el::EditState& s = edit_state(rt, f, e.key);
  edit::history_mut(s);
  edit::clear_composition(s);
  edit::clear_pending_marks(s);
  // What the field shows is not its text: the press places nothing.
  if (s.display_override) {
    rt.input.pointer.presses.reset();
    tx.instant();
    return true;
  }
  if (const std::optional<std::size_t> at = index_at(rt, f, s, e)) {
    FieldDrag& drag = rt.fields.drag;
    if (g.phase == EditPhase::shift_press) {
      const std::uint32_t anchor = s.anchor;
      edit::select(s, anchor, *at);
      drag = {.anchor_start = anchor, .anchor_end = anchor, .unit = SelectUnit::character};
    } else {
      const SelectUnit unit = unit_of(g.count);
      const auto [start, end] = selectable::range_at(s, *at, static_cast<window_state::Granularity>(unit));
      edit::select(s, start, end);
      drag = {.anchor_start = static_cast<std::uint32_t>(start), .anchor_end = static_cast<std::uint32_t>(end),
              .unit = unit};
    }
  }
  tx.instant();
  return true;
}

bool drag(window_state::WindowState& rt, const BoundField& f, const runtime::InputEvent& e, runtime::Tx& tx) {
  if (rt.focused_key != e.key) {
    rt.input.pointer.presses.reset();
    return false;
  }
  el::EditState& s = edit_state(rt, f, e.key);
  const std::optional<std::size_t> at = s.display_override ? std::nullopt : index_at(rt, f, s, e);
  if (!at) {
    rt.input.pointer.presses.reset();
    return false;
  }
  const FieldDrag& d = rt.fields.drag;
  const auto [start, end] = selectable::range_at(s, *at, static_cast<window_state::Granularity>(d.unit));
  const std::uint32_t anchor = s.anchor, caret = s.caret;
  // Before the anchor the selection runs backward from the anchor's end.
  if (start < d.anchor_start) edit::select(s, d.anchor_end, start);
  else edit::select(s, d.anchor_start, std::max<std::size_t>(d.anchor_end, end));
  if (s.anchor == anchor && s.caret == caret) return false;
  edit::history_mut(s);
  tx.instant();
  return true;
}

}  // namespace

bool pointer_to_field(window_state::WindowState& rt, const runtime::InputEvent& e, runtime::Tx& tx) {
  const window_state::EditPointerEntry gesture =
      rt.input.pointer.presses.take(e.key).value_or(window_state::EditPointerEntry{.key = e.key});
  if (gesture.phase == EditPhase::ended) return false;
  const std::optional<BoundField> field = bound_field(rt, e.key);
  if (!field) {
    rt.input.pointer.presses.reset();
    return false;
  }
  if (gesture.phase == EditPhase::drag) return drag(rt, *field, e, tx);
  return press(rt, *field, e, gesture, tx);
}

}  // namespace kelp::focus
