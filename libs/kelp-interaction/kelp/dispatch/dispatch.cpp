/*
 * Takes one queued event to the handler or subsystem its kind selects and merges what that
 * produced into the frame's transaction. dispatch gives the event a fresh Tx, route picks a helper
 * by kind, and the helper answers dropped, false or true; a drop discards the Tx, while false and
 * true both append it. Host key words skip route and write to the pending transaction directly.
 * Helpers share window state such as the focus, the retained hover handlers and the drag scratch
 * value, so the order in which events arrive matters. Payloads are released here once their event
 * has been routed.
 */
#include "kelp/dispatch/dispatch.h"

#include <algorithm>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_menu.h"
#include "kelp/fields/pointer_route.h"
#include "kelp/fields/route.h"
#include "kelp/dispatch/a11y/actions.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/input/drop/drop.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/pointer/pointer.h"
#include "kelp/keys/key_entry.h"
#include "kelp/input/keyboard/repeat_guard.h"
#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/el/wipe.h"
#include "kelp/input/view.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/host_queue.h"
#include "kelp/keys/key_up.h"
#include "kelp/keys/story_route.h"
#include "kelp/keys/turn.h"
#include "kelp/keys/wheel_delivery.h"
#include "kelp/dispatch/clipboard_reply.h"
#include "kelp/window_state/window_state.h"
#include "kelp/input/links/links.h"
#include "kelp/window_state/selected_text.h"

namespace kelp::dispatch {
namespace {

using runtime::EventKind;
using runtime::InputEvent;
using runtime::Tx;

// A route's answer; none: the event was dropped and its `Tx` is not merged.
using Routed = std::optional<bool>;
// Differs from false: a false answer still gets its Tx appended, so whatever was written to it
// before declining is kept.
constexpr Routed kDropped = std::nullopt;

// Calls `slot` of the event's live element with `args`; dropped without one.
template <class Slot, class... A>
Routed call_slot(window_state::WindowState& rt, const InputEvent& e, Slot el::Handlers::*slot, A&&... args) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr) return kDropped;
  const Slot handler = input::handlers_of(*n).*slot;  // held for the call
  if (!handler) return kDropped;
  handler(rt.handler_states(), std::forward<A>(args)...);
  return true;
}

// The cancelled case and a byte that matches no enumerator both reach the last return, so the
// trace gets a name for any value.
const char* outcome_name(std::uint8_t outcome) {
  switch (static_cast<input::DragOutcome>(outcome)) {
    case input::DragOutcome::copied: return "Copied";
    case input::DragOutcome::moved: return "Moved";
    case input::DragOutcome::linked: return "Linked";
    case input::DragOutcome::cancelled: break;
  }
  return "Cancelled";
}

// drag asks for a name only when the phase is not move; a move would come out as "Up".
const char* phase_name(el::DragPhase p) { return p == el::DragPhase::start ? "Down" : "Up"; }

// The event's key is not used: the root element alone is asked, and the event is dropped when
// there is no root or it has no handler.
Routed window_focus(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const std::optional<std::uint32_t> root = input::root_element(rt);
  if (!root) return kDropped;
  const el::BoolTxHandler handler = input::handlers_of(rt.nodes[*root]).on_window_focus;
  if (!handler) return kDropped;
  handler(rt.handler_states(), e.flag != 0, tx);
  return true;
}

Routed hover_focus(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  window_state::HoverState& hover = rt.input.hover;
  // A key gives the focus and sets the flag; an empty key takes the focus back. With two empty-key
  // events in a row the first clears the focus and resets the flag, so the second answers false
  // and touches nothing.
  if (!e.key.empty()) {
    focus::set_focus(rt, e.key, false);
    hover.hover_focus = true;
    tx.instant();
    return true;
  }
  // Leaving every control that asked for hover focus clears the focus it gave.
  if (!std::exchange(hover.hover_focus, false)) return false;
  focus::set_focus(rt, std::nullopt, false);
  return true;
}

Routed dismiss(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr || !input::handlers_of(*n).on_dismiss) return kDropped;
  // Copied out before set_focus, so the call below does not depend on the node once the focus has
  // changed.
  const el::TxHandler handler = input::handlers_of(*n).on_dismiss->fn;
  if (!handler) return kDropped;
  // The focus is cleared before the handler runs, so a focus the handler sets itself is not undone
  // here.
  focus::set_focus(rt, std::nullopt, rt.key_state.focus.focus_visible);
  handler(rt.handler_states(), tx);
  return true;
}

// The handler is looked for in three places, in this order: the live node, the handler retained
// for this key, then, for a leave, every node of the list.
Routed hover_change(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const bool entered = e.flag != 0;
  auto& retained = rt.input.hover.retained;
  el::BoolTxHandler kept;
  // The entry found is used up by this event even when the live node's handler wins, so a stale
  // handler does not answer a later leave. The handler is moved out first because erase destroys
  // the entry.
  const auto it = std::find_if(retained.begin(), retained.end(), [&](const window_state::RetainedLeave& r) { return r.key == e.key; });
  if (it != retained.end()) {
    kept = std::move(it->handler);
    retained.erase(it);
  }
  el::BoolTxHandler handler;
  if (const commit::FlatNode* n = input::live_node(rt, e.key); n != nullptr) handler = input::handlers_of(*n).on_hover_change;
  if (!handler) handler = std::move(kept);
  // An enter does not search this far: with neither a live nor a retained handler it is dropped.
  if (!handler && !entered) {
    // A leave also reaches a hidden or leaving node that still listens.
    for (const commit::FlatNode& n : rt.nodes) {
      if (n.key_path != e.key || !input::handlers_of(n).on_hover_change) continue;
      handler = input::handlers_of(n).on_hover_change;
      break;
    }
  }
  if (!handler) return kDropped;
  handler(rt.handler_states(), entered, tx);
  return true;
}

Routed press(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr) return kDropped;
  const el::TxHandler handler = input::handlers_of(*n).on_press;
  if (!handler) return kDropped;
  input::trace(rt, "press " + e.key);
  // The button travels packed in the event's word and is put on the Tx before the call, so the
  // handler can read it there.
  tx.input.button = input::word_button(e.word);
  handler(rt.handler_states(), tx);
  return true;
}

Routed double_press(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr) return kDropped;
  const el::TxHandler handler = input::handlers_of(*n).on_double_press;
  if (!handler) return kDropped;
  input::trace(rt, "double press " + e.key);
  handler(rt.handler_states(), tx);
  return true;
}

Routed secondary_press(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr) return kDropped;
  // A node can still be found by its key while its leave animation runs; it takes no secondary
  // press then. Without a motion service there is no such state to ask for and the check is
  // skipped.
  if (rt.motion && rt.motion->presence_state(n->id).first == kelp_motion::Leaving) return kDropped;
  const el::PointsTxHandler handler = input::handlers_of(*n).on_secondary_press;
  if (!handler) return kDropped;
  input::trace(rt, "secondary press " + e.key);
  handler(rt.handler_states(), e.local, e.point, tx);
  return true;
}

Routed held_press(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  // on_held_press is a record around the function, so the record and its fn are tested separately;
  // either one missing drops the event.
  if (n == nullptr || !input::handlers_of(*n).on_held_press) return kDropped;
  const el::PointTxHandler handler = input::handlers_of(*n).on_held_press->fn;
  if (!handler) return kDropped;
  handler(rt.handler_states(), e.local, tx);
  return true;
}

// Both link kinds pass on the key and the word; the secondary one adds the point of the press.
Routed link(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  if (e.kind == EventKind::link) return input::links::fire_on_link(rt, e.key, e.word, tx);
  return input::links::fire_on_link_secondary(rt, e.key, e.word, tx, e.point);
}

Routed drag(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  auto* payload = dynamic_cast<input::DragEventPayload*>(e.payload.get());
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (payload == nullptr || n == nullptr) return kDropped;
  const auto handler = input::handlers_of(*n).on_drag;
  if (!handler) return kDropped;
  el::DragRecord& record = payload->record;
  if (record.phase == el::DragPhase::move) tx.instant();
  tx.input.button = payload->button;
  // Lets the handler tell a scheduled repeat from a drag event that came from the pointer.
  tx.input.drag_replay = e.kind == EventKind::drag_repeat;
  // The scratch value belongs to the handler and lasts for one drag: zero at the start, loaded
  // from the pointer state before each later call and stored back after it. A handler that leaves
  // 3.5 there on one move finds 3.5 on the next, and 0 when a new drag starts.
  record.scratch = record.phase == el::DragPhase::start ? 0.0f : rt.input.pointer.drag_scratch;
  handler(rt.handler_states(), record, tx);
  rt.input.pointer.drag_scratch = record.scratch;
  // The handler asks for another call by setting drag_repeat. The exchange takes the request off
  // the Tx before dispatch merges it, so it is scheduled here and does not travel on into the
  // pending transaction.
  if (const std::optional<runtime::WakeAfter> delay = std::exchange(tx.input.drag_repeat, std::nullopt))
    pointer::schedule_drag_repeat(rt, e.key, *delay);
  if (record.phase != el::DragPhase::move) input::trace(rt, std::string("drag ") + phase_name(record.phase) + " " + e.key);
  return true;
}

Routed drag_end(window_state::WindowState& rt, const InputEvent& e, Tx& tx) {
  // Traced before the element is looked up, so the end of a drag is logged even when its source
  // has gone and the event is dropped.
  input::trace(rt, std::string("drag-end ") + outcome_name(e.sub_kind) + " " + e.key);
  // The handler learns only whether the drag completed: copied, moved and linked all become true.
  const bool completed = static_cast<input::DragOutcome>(e.sub_kind) != input::DragOutcome::cancelled;
  return call_slot(rt, e, &el::Handlers::on_drag_end, completed, tx);
}

Routed blur(window_state::WindowState& rt) {
  if (!rt.focused_key) return false;
  // Hands back the current focus_visible value, as dismiss does; the focus and hover-focus routes
  // pass false instead.
  focus::set_focus(rt, std::nullopt, rt.key_state.focus.focus_visible);
  return true;
}

Routed dialog_answer(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  auto* payload = dynamic_cast<input::DialogAnswerPayload*>(e.payload.get());
  if (payload == nullptr) return false;
  return input::file_dialog::resolve(rt, e.word, payload->answer, tx);
}

// A logical key press: the repeat guard, the key-up bookkeeping, then the
// focus dispatch. The key's text is zero-filled on every path.
Routed logical_key(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  auto* payload = dynamic_cast<input::KeyPayload*>(e.payload.get());
  if (payload == nullptr) return false;
  el::KeyEvent& key = payload->key;
  const bool repeat = e.word == input::kKeyRepeatWord;
  // Runs before everything else: a key stopped here reaches neither the key-up bookkeeping nor a
  // handler, and the drop discards its Tx.
  if (input::repeat_guard(rt, std::nullopt, &key, repeat)) {
    gesture::wipe_key(key);
    return kDropped;
  }
  // A bare modifier change is not noted as a key going down.
  if (!std::holds_alternative<el::ModifierChange>(key.key)) gesture::note_key_down(rt, repeat);
  // The flag byte picks the receiver. The story route is not told whether the key repeats; the
  // focus route is.
  const bool handled =
      e.flag == input::kToStoryByte ? keys::dispatch_story_key(rt, key, tx) : focus::dispatch_key(rt, key, repeat, tx);
  // Has to follow the dispatch, since both receivers are given this same key and would otherwise
  // find its text zeroed.
  gesture::wipe_key(key);
  return handled;
}

Routed key_release(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  auto* payload = dynamic_cast<input::KeyPayload*>(e.payload.get());
  if (payload == nullptr) return false;
  // The result is kept in a variable so that the wipe can run between the dispatch and the return.
  const bool handled = gesture::dispatch_key_up(rt, payload->key, tx);
  gesture::wipe_key(payload->key);
  return handled;
}

// The HTML and RTF parts are optional and are tested before they are dereferenced. paste calls
// this at its single exit, so content nobody took is wiped as well.
void wipe_paste(el::PasteRequest& r) {
  el::wipe(r.text);
  if (r.html) el::wipe(*r.html);
  if (r.rtf) el::wipe(*r.rtf);
}

// Clipboard content for the focused text field or the window's text receiver.
// Content that arrives for an element that lost the focus meanwhile is dropped.
bool paste(window_state::WindowState& rt, input::PastePayload& p, Tx& tx) {
  const el::EditField* field = input::elements::current_handlers(rt);
  const bool bound = field != nullptr && static_cast<bool>(field->field_callbacks.binding);
  // Only a field with a binding counts as the target; for an unbound field, or none, this stays
  // empty.
  const std::optional<std::string> effective = bound ? rt.focused_key : std::nullopt;
  bool took = false;
  // A paste without a target goes ahead. One aimed at "a" goes ahead only while the bound field
  // "a" has the focus; with "b" focused, or an unbound field, the keys differ and nothing is
  // delivered.
  if (!p.target || *p.target == effective) {
    // The field's own paste handler decides first; without one, or when it
    // declines, the text goes into the field as typed text would.
    if (field != nullptr) {
      const el::PasteHandler own = field->field_callbacks.on_paste;
      took = focus::text_to_field(rt, p.request, &own, tx);
      if (took) input::trace(rt, "paste field");
    }
    // The window's receiver is asked only when no bound field is focused, so a paste that a bound
    // field declines goes no further.
    if (!took && !bound) {
      if (std::optional<input::TextReceiver> receiver = input::text_receiver(rt)) {
        took = receiver->handler(rt.handler_states(), p.request, tx);
        if (took) input::trace(rt, "paste window");
      }
    }
  }
  wipe_paste(p.request);
  return took;
}

// An input-method event goes to the focused text field only. The key
// releases that belong to a composition reach no element afterwards.
bool input_method(window_state::WindowState& rt, input::ImePayload& p, Tx& tx) {
  bool delivered = false;
  if (kelp::keys::focused_field(rt) != nullptr) {
    // Read before the delivery, which can itself change whether the field is composing. An event
    // with text counts as composing even if no composition was under way.
    const bool composing = focus::composing(rt) || !p.event.text.empty();
    delivered = focus::ime_to_field(rt, p.event, tx);
    if (delivered && composing) rt.key_state.key_up.swallow_next = true;
  }
  el::wipe(p.event.text);
  return delivered;
}

// Records of their own: pastes and input-method events.
Routed payload(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  // Both records share one event kind, so the payload's dynamic type tells them apart. A missing
  // or different payload answers false.
  if (auto* p = dynamic_cast<input::PastePayload*>(e.payload.get())) return paste(rt, *p, tx);
  if (auto* ime = dynamic_cast<input::ImePayload*>(e.payload.get())) return input_method(rt, *ime, tx);
  return false;
}

// The element notifications: the rectangle rides as (point: x, y; local: width, height).
el::Rect event_rect(const InputEvent& e) {
  return {.x = e.point.x, .y = e.point.y, .width = e.local.x, .height = e.local.y};
}

// Scrolled away from the end of a scroll container (flag: away).
Routed far_from_end(window_state::WindowState& rt, const InputEvent& e) {
  const commit::FlatNode* n = input::live_node(rt, e.key);
  if (n == nullptr || !input::handlers_of(*n).on_far_from_end) return kDropped;
  const el::BoolHandler handler = input::handlers_of(*n).on_far_from_end->fn;
  if (!handler) return kDropped;
  // This handler gets no Tx, so the one appended afterwards holds nothing from it.
  handler(rt.handler_states(), e.flag != 0);
  return true;
}

// A virtual list's rows on screen: first row in the low half of `word`, the end row in the high half.
Routed visible_rows(window_state::WindowState& rt, const InputEvent& e) {
  // A word of 0x0000000C00000005 gives first 5 from the mask and end 12 from the shift.
  const auto first = static_cast<std::size_t>(e.word & 0xffffffffu);
  const auto end = static_cast<std::size_t>(e.word >> 32);
  return call_slot(rt, e, &el::Handlers::on_visible_rows, first, end);
}

// A magnify, rotate or smart-magnify gesture goes along its key chain, innermost
// first, to the first element with a handler for its kind; that handler takes it.
Routed gesture(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  auto* payload = dynamic_cast<input::GestureChainPayload*>(e.payload.get());
  if (payload == nullptr) return false;
  for (const std::string& key : payload->chain) {
    const std::optional<std::uint32_t> i = input::gesture_node(rt, key);
    const el::GestureHandlers* g = i ? input::handlers_of(rt.nodes[*i]).gestures.get() : nullptr;
    if (g == nullptr) continue;
    switch (payload->kind) {
      case input::GestureKind::magnify:
        // Inside the switch, continue goes on to the next key of the chain. An element that
        // handles only rotation therefore lets a magnify pass to the elements around it.
        if (!g->on_magnify) continue;
        g->on_magnify(rt.handler_states(), payload->amount, tx);
        return true;
      case input::GestureKind::rotate:
        if (!g->on_rotate) continue;
        g->on_rotate(rt.handler_states(), payload->amount, tx);
        return true;
      case input::GestureKind::smart_magnify:
        if (!g->on_smart_magnify) continue;
        g->on_smart_magnify(rt.handler_states(), tx);
        return true;
    }
  }
  return false;
}

Routed route(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  switch (e.kind) {
    case EventKind::window_focus: return window_focus(rt, e, tx);
    case EventKind::focus:
      // An empty key clears the focus. The programmatic mark is set after set_focus, so that call
      // cannot overwrite it.
      focus::set_focus(rt, e.key.empty() ? std::nullopt : std::optional(e.key), false);
      rt.key_state.focus.programmatic_focus = true;
      return true;
    case EventKind::hover_focus: return hover_focus(rt, e, tx);
    case EventKind::dismiss: return dismiss(rt, e, tx);
    case EventKind::pointer_move: return call_slot(rt, e, &el::Handlers::on_pointer_move_local, e.local, tx);
    case EventKind::hover: return call_slot(rt, e, &el::Handlers::on_hover, tx);
    case EventKind::hover_change: return hover_change(rt, e, tx);
    case EventKind::scroll_end: return call_slot(rt, e, &el::Handlers::on_at_end, e.flag != 0);
    case EventKind::scroll_remaining: return far_from_end(rt, e);
    case EventKind::visible_rows: return visible_rows(rt, e);
    case EventKind::layout_change: return call_slot(rt, e, &el::Handlers::on_layout_tx, event_rect(e), tx);
    // The rectangle on the screen (the window's origin added), or as the paint drew it.
    case EventKind::drawn_layout_change:
    case EventKind::flagged: return call_slot(rt, e, &el::Handlers::on_drawn_layout_tx, event_rect(e), tx);
    case EventKind::visibility: return call_slot(rt, e, &el::Handlers::on_visible, e.flag != 0, tx);
    case EventKind::gesture: return gesture(rt, e, tx);
    case EventKind::wheel: return kelp::gesture::dispatch_wheel(rt, e, tx);
    case EventKind::payload: return payload(rt, e, tx);
    case EventKind::press: return press(rt, e, tx);
    case EventKind::double_press: return double_press(rt, e, tx);
    case EventKind::held_press: return held_press(rt, e, tx);
    case EventKind::link:
    case EventKind::link_secondary: return link(rt, e, tx);
    case EventKind::secondary_press: return secondary_press(rt, e, tx);
    case EventKind::field_pointer: return focus::pointer_to_field(rt, e, tx);
    case EventKind::field_menu: return field_menu::open(rt, e.key, e.local, tx, e.point.x, e.point.y);
    case EventKind::drag:
    case EventKind::drag_repeat: return drag(rt, e, tx);
    case EventKind::drag_start: return call_slot(rt, e, &el::Handlers::on_drag_start, tx);
    case EventKind::drag_end: return drag_end(rt, e, tx);
    case EventKind::file_drop: return input::drop::route(rt, e, tx);
    case EventKind::file_dialog_result: return dialog_answer(rt, e, tx);
    case EventKind::clipboard_callback: return run_clipboard_callback(rt, e, tx);
    case EventKind::blur: return blur(rt);
    case EventKind::selection_change: {
      const auto* change = dynamic_cast<const window_state::ChangePayload*>(e.payload.get());
      // Without a change record the handler has nothing to receive, so the event is dropped before
      // the element is looked up.
      if (change == nullptr) return kDropped;
      return call_slot(rt, e, &el::Handlers::on_selection_change, change->change, tx);
    }
    case EventKind::key: return logical_key(rt, e, tx);
    case EventKind::key_release: return key_release(rt, e, tx);
    case EventKind::a11y_action:
      if (const auto* a = dynamic_cast<const a11y::A11yPayload*>(e.payload.get())) return a11y::route(rt, e.key, a->action, tx);
      return false;
    // Kinds without a case are dropped. A key_press does not get here, because dispatch sends it
    // to key_word first.
    default: break;
  }
  return kDropped;
}

// What a live-only event must not leave on the frame.
void clear_commit_settings(Tx& tx) {
  // Works on the handler's own Tx before the merge, so settings that earlier events left on the
  // pending transaction stay. Other requests on the Tx, such as a clipboard write, are still
  // merged.
  tx.instant_flag = false;
  tx.settle = false;
  tx.relayout_only = false;
  tx.motion.reset();
  tx.paint_spring.reset();
  tx.bool_setting.reset();
}

bool carries_name(EventKind kind) {
  const auto n = static_cast<std::uint8_t>(kind);
  // Tests the enumerator's numeric value, so it depends on the order of EventKind: inserting or
  // moving an enumerator shifts which kinds match. For example, 12 and 14 match while 13 does not.
  return n == 0 || (n >= 5 && n <= 8) || n == 12 || (n >= 14 && n <= 24) || (n >= 26 && n <= 29);
}

// A host key word works on the frame's pending transaction itself.
bool key_word(window_state::WindowState& rt, InputEvent& event, Tx& pending) {
  auto* payload = dynamic_cast<keys::KeyInputPayload*>(event.payload.get());
  if (payload == nullptr) return false;
  // Cleared first, so key_dispatch already sees the reset state when it handles the word.
  if (std::holds_alternative<input::ResetWord>(payload->word)) rt.input.key_down.reset();
  const bool handled = keys::key_dispatch(rt, payload->word, std::move(payload->key), pending);
  event.payload.reset();
  // The exchange stands first so that the flag is cleared even when the word was not handled;
  // pending outlives this event, and a flag left on it would be read as belonging to a later one.
  // Commit settings are not cleared here, because pending may hold those of earlier events.
  if (std::exchange(pending.live_only, false) && handled) {
    ++rt.input.live_only_count;
    rt.input.live_refresh = true;
    return false;
  }
  return handled;
}

}  // namespace

bool names_handler(EventKind kind) { return carries_name(kind); }

bool dispatch(window_state::WindowState& rt, InputEvent& event, Tx& pending) {
  if (event.kind == EventKind::key_press) return key_word(rt, event, pending);
  Tx tx;
  const Routed routed = route(rt, event, tx);
  // Released ahead of the drop check, so the payload is gone on both paths.
  event.payload.reset();
  if (!routed) return false;
  const bool named = names_handler(event.kind);
  // Taken off before the append, so this event's flag does not reach the pending transaction.
  const bool live_only = std::exchange(tx.live_only, false);
  if (named && live_only) clear_commit_settings(tx);
  pending.append(std::move(tx));
  // A press handler that sets live_only and responds has its commit settings cleared and the rest
  // of its Tx merged, then adds one to the count, asks for a live refresh and answers false. For a
  // kind that names no handler the flag has no effect and the route's own answer is returned.
  if (named && live_only && *routed) {
    ++rt.input.live_only_count;
    rt.input.live_refresh = true;
    return false;
  }
  return *routed;
}

}  // namespace kelp::dispatch
