/*
 * Carries out the actions assistive technology asks of an element. route picks a helper by the
 * action's type; the helpers change focus and field state in the window state and pass scrolling
 * and handler effects on through the transaction. Edits depend on the focus, because the field
 * functions work on the focused field and take no key. A helper returns false when the target
 * cannot take the action.
 */
#include "kelp/dispatch/a11y/actions.h"

#include <algorithm>
#include <limits>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/wipe.h"
#include "kelp/fields/cluster_at_point.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/route.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/turn.h"
#include "kelp/window_state/window_state.h"

namespace kelp::dispatch::a11y {
namespace {

bool focus(window_state::WindowState& rt, const std::string& key, const Focus& f) {
  input::trace(rt, "a11y focus " + key);
  focus::set_focus(rt, key, true);
  // Set after set_focus, so the requested link is what stands at the end; without one, the link is
  // left as set_focus leaves it.
  if (f.link) rt.key_state.focus.focused_link = f.link;
  return true;
}

bool step(window_state::WindowState& rt, const std::string& key, const Step& s, runtime::Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, key);
  if (n == nullptr || !n->interaction || !n->interaction->on_step) return false;
  // Copied out of the node, so the call does not run through the node's own member while the
  // handler changes state.
  const el::StepHandler handler = n->interaction->on_step;
  input::trace(rt, "a11y step " + std::to_string(s.amount) + " " + key);
  handler(rt.handler_states(), s.amount, tx);
  return true;
}

// Editing goes to the focused field: the target takes the focus first.
bool edit(window_state::WindowState& rt, const std::string& key, const Action& action, runtime::Tx& tx) {
  if (rt.focused_key != key) focus::set_focus(rt, key, true);
  input::trace(rt, "a11y edit " + key);
  if (const auto* set = std::get_if<SetText>(&action)) {
    // The range from 0 to the largest size stands for the whole text, so its length need not be
    // known here.
    return focus::replace_in_field(rt, 0, std::numeric_limits<std::size_t>::max(), set->text, tx);
  }
  const el::EditField* field = keys::focused_field(rt);
  // The focus may already have moved to the target when this returns false.
  if (field == nullptr || !field->field_callbacks.binding) return false;
  el::EditState& state = field->field_callbacks.binding(rt.handler_states());
  if (const auto* replace = std::get_if<ReplaceSelection>(&action)) {
    const auto [start, end] = edit::selection(state);
    return focus::replace_in_field(rt, start, end, replace->text, tx);
  }
  // route sends only three types here and two are handled above, so this one must be Select; any
  // other would make std::get throw.
  const auto& select = std::get<Select>(action);
  // The offsets count in the displayed text and are converted to the state's own before use.
  // Anchor and focus are not sorted, so a backward selection is passed on as such.
  edit::select(state, text::text_offset_of_shown(state, select.anchor), text::text_offset_of_shown(state, select.focus));
  tx.instant();
  return true;
}

void scroll_to(runtime::Tx& tx, const std::string& key, float x, float y) {
  tx.scroll_to_key({.key = key, .x = x, .y = y, .axes = runtime::ScrollAxes::both, .animate = false, .spring = {},
                    .to_element = false});
}

bool scroll_by(window_state::WindowState& rt, const std::string& key, const ScrollBy& s, runtime::Tx& tx) {
  const auto it = std::find_if(rt.nodes.begin(), rt.nodes.end(), [&](const commit::FlatNode& n) { return n.key_path == key; });
  if (it == rt.nodes.end() || !rt.key_state.scroll_state) return false;
  const commit::scroll_requests::ContainerScroll* state = rt.key_state.scroll_state(it->id);
  if (state == nullptr) return false;
  // Purely vertical paging is left to the transaction. A page with a horizontal part gets its
  // target worked out below, on both axes.
  if (s.unit == ScrollUnit::page && s.dx == 0) {
    tx.page(key, s.dy);
    return true;
  }
  // For a container 500 points wide, one page is 0.9 * 500 = 450 points and one item 40. An axis
  // with a zero delta keeps its current offset.
  const float step_x = s.unit == ScrollUnit::page ? kPageShare * it->width() : kItemStep;
  const float step_y = s.unit == ScrollUnit::page ? kPageShare * it->height() : kItemStep;
  scroll_to(tx, key, static_cast<float>(state->x.offset) + static_cast<float>(s.dx) * step_x,
            static_cast<float>(state->y.offset) + static_cast<float>(s.dy) * step_y);
  return true;
}

}  // namespace

A11yPayload::~A11yPayload() {
  // Only these two alternatives hold text; a new one that does needs its own wipe here.
  if (auto* set = std::get_if<SetText>(&action)) el::wipe(set->text);
  if (auto* replace = std::get_if<ReplaceSelection>(&action)) el::wipe(replace->text);
}

std::optional<bool> route(window_state::WindowState& rt, const std::string& key, const Action& action, runtime::Tx& tx) {
  return std::visit(
      [&](const auto& a) -> bool {
        using A = std::decay_t<decltype(a)>;
        // Every alternative of Action needs a branch in this chain; one without would run off the
        // end of a lambda that must return a bool. A helper's false comes back as an optional
        // holding false, not as none.
        if constexpr (std::is_same_v<A, Focus>) return focus(rt, key, a);
        if constexpr (std::is_same_v<A, Step>) return step(rt, key, a, tx);
        if constexpr (std::is_same_v<A, SetText> || std::is_same_v<A, ReplaceSelection> || std::is_same_v<A, Select>) {
          return edit(rt, key, action, tx);
        }
        if constexpr (std::is_same_v<A, ScrollIntoView>) {
          tx.reveal(key);
          return true;
        }
        if constexpr (std::is_same_v<A, ScrollBy>) return scroll_by(rt, key, a, tx);
        if constexpr (std::is_same_v<A, ScrollTo>) {
          scroll_to(tx, key, a.x, a.y);
          return true;
        }
      },
      action);
}

}  // namespace kelp::dispatch::a11y
