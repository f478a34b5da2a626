/*
 * Clears the interaction records of a window in a fixed order: the running drag is ended first,
 * then presses, hover, the pending paste and the text-field leftovers are dropped.
 */
#include "kelp/window/stage_reset.h"

#include "kelp/pointer/pointer.h"
#include "kelp/window_state/window_state.h"

namespace kelp::window {
namespace {

void forget_presses(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  ptr.press.reset();
  ptr.secondary_press.reset();
  ptr.press_inside = false;
  ptr.double_press_pending = false;
  ptr.moved_beyond_slop = false;
  ptr.scrolled_during_press = false;
  ptr.drag_out_armed = false;
  ptr.pending_drag_out.reset();
  ptr.drag_repeat.reset();
  ptr.presses.reset();
  ptr.pressed_link.reset();
  // A press on the next story is never the second half of a double press.
  ptr.last_press.reset();
  ptr.tracker.reset();
  ptr.text_click.reset();
  ptr.press_time = 0.0;
  rt.held_press.reset();
  rt.secondary_flags = {};
  rt.selection.state.dragging = false;
}

void forget_hover(window_state::WindowState& rt) {
  window_state::HoverState& hover = rt.input.hover;
  // The lists are emptied without calling the leave handlers held in `retained`.
  hover.hovered.clear();
  hover.notified.clear();
  hover.target.reset();
  hover.retained.clear();
  hover.press_rest = false;
  rt.delayed_hovers.clear();
  // Only the element under the file drag is forgotten. `active`, `paths` and `last_point` stay, so
  // a drag still over the window keeps its files and position.
  window_state::DropState& drop = rt.input.drop;
  drop.current.reset();
  drop.hover.reset();
}

}  // namespace

void forget_story_interaction(window_state::WindowState& rt) {
  // This has to come first: `forget_presses` wipes the press and pointer records of the drag being
  // ended.
  pointer::end_drag(rt);
  forget_presses(rt);
  forget_hover(rt);
  rt.input.paste_request.reset();
  // Without a key there is no caret, so the old rectangle can stay.
  rt.fields.caret.key.reset();
  rt.fields.drag = {};
}

}  // namespace kelp::window
