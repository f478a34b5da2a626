/*
 * Feeds a time-sorted list of script records into a runtime as the run's time reaches them. A
 * cursor shared by the due check and the delivery moves only forward; for each due record a window
 * point is resolved first, then the record is dispatched on its kind, then it is captioned if
 * captions are on. The first failure stops the delivery and its text goes back to the caller. The
 * shortcut link and the reopen callback have to be handed over before a record that uses them is
 * due.
 */
#include "kelp/tooling/replay.h"

#include <algorithm>
#include <variant>

#include "base/quoted.h"
#include "kelp/clipboard/flush_pending.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/drop/drop.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/input/links/target_point.h"
#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/keys/host_queue.h"
#include "kelp/keys/key_entry.h"
#include "kelp/keys/key_up.h"
#include "kelp/native_menu/native_menu.h"
#include "kelp/tooling/script/menu_step.h"
#include "kelp/pointer/fling.h"
#include "kelp/pointer/pointer.h"
#include "kelp/popup/queue.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/keycaps/script_input.h"
#include "kelp/tooling/script/key_event.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::tooling::headless {
namespace {

namespace kind = script::kind;
using runtime::ButtonKind;
using script::key_event;
using script::ScriptEvent;

// In seconds. Frame times built up by adding can fall just short of a record's time: ten steps of
// 0.1 add up to 0.9999999999999999, and a record at 1.0 is still due then.
constexpr double kDueSlack = 1e-9;

bool is_mark(const ScriptEvent& e) { return std::holds_alternative<kind::Mark>(e.kind); }

// The kinds that act where the pointer is when they name no place.
bool at_pointer_without_target(const ScriptEvent& e) {
  return std::holds_alternative<kind::Scroll>(e.kind) || std::holds_alternative<kind::Fling>(e.kind) ||
         std::holds_alternative<kind::Wheel>(e.kind) || std::holds_alternative<kind::Magnify>(e.kind) ||
         std::holds_alternative<kind::Rotate>(e.kind) || std::holds_alternative<kind::SmartMagnify>(e.kind);
}

input::Modifiers word_modifiers(const script::Modifiers& m) {
  return {.shift = m.shift, .ctrl = m.control, .alt = m.alt, .command = m.primary, .super = m.logo};
}

// The phase "ended" leaves the switch for the final return, which also catches a value outside the
// enumeration.
gesture::Phase phase_of(script::GesturePhase p) {
  switch (p) {
    case script::GesturePhase::began: return gesture::Phase::began;
    case script::GesturePhase::moved: return gesture::Phase::changed;
    case script::GesturePhase::ended: break;
  }
  return gesture::Phase::ended;
}

// Button 2 is the middle one and 3 is back; every other number becomes forward.
runtime::PressButton other_button(std::uint8_t number) {
  const ButtonKind k = number == 2 ? ButtonKind::middle : number == 3 ? ButtonKind::back : ButtonKind::forward;
  return {.kind = k, .code = 0};
}

// Ctrl+V (without Shift, Alt or Super), when something takes pastes, asks the
// clipboard for the paste as the window host does; the answer arrives as a
// paste event before a later frame.
bool ask_for_paste(runtime::Runtime& rt, const el::KeyEvent& key) {
  const std::optional<input::PasteTaker> taker = input::paste_shortcut_taker(rt, key);
  if (!taker) return false;
  // Only the key of the taking field is noted here; no clipboard content is read yet.
  rt.input.paste_request.emplace(taker->field_key);
  return true;
}

// A press enters as a key press does from the host: a paste shortcut as a
// paste, a first press through the host's queue, a held key's auto-repeat as such.
void press_key(runtime::Runtime& rt, el::KeyEvent key, bool repeat) {
  // The shortcut is tried for a first press only, so a held Ctrl+V asks for one paste and its
  // repeats enter as ordinary key repeats.
  if (!repeat && ask_for_paste(rt, key)) return;
  if (repeat) {
    input::queue_key_repeat(rt, std::move(key));
  } else {
    input::queue_event(rt, std::move(key), 0);
  }
}

void raw_key(runtime::Runtime& rt, const kind::RawKey& k) {
  const input::Modifiers m = word_modifiers(k.modifiers);
  // A record without a transition only changes the modifiers. They are stored in the runtime as
  // well as sent, because a later scripted scroll that is queued takes its modifiers from there.
  if (!k.transition) {
    rt.input.modifiers = {m.shift, m.ctrl, m.alt, m.command, m.super};
    keys::keyboard_event(rt, input::ModifiersWord{.modifiers = m}, std::nullopt, keys::kNoScanCode);
    return;
  }
  keys::keyboard_event(rt,
                       input::KeyWord{.modifiers = m,
                                      .pressed = k.transition->pressed,
                                      .repeat = k.transition->repeat,
                                      .code = k.transition->key},
                       std::nullopt, keys::kNoScanCode);
}

void paste(runtime::Runtime& rt, const runtime::ClipboardContent& p) {
  // The mode follows the HTML alone: a payload with RTF or a picture but no HTML enters as plain
  // text, with those forms still attached.
  input::queue_paste(rt, {.text = p.text,
                          .html = p.html,
                          .rtf = p.rtf,
                          .image = p.image,
                          .mode = p.html ? el::PasteMode::RichText : el::PasteMode::PlainText});
}

// Leaving ignores the point, but the record's target has been resolved by then, so a key that
// matches no element still fails the replay.
void file_drag(runtime::Runtime& rt, const kind::FileDrag& d, el::Point at) {
  switch (d.phase) {
    case script::DragPhase::over: return input::drop::hover_enter(rt, d.paths, at);
    case script::DragPhase::drop: return input::drop::drop_files(rt, d.paths, at);
    case script::DragPhase::leave: input::drop::hover_clear(rt); return;
  }
}

// Whether an element the last commit shows takes wheel events.
bool takes_wheel_events(const runtime::Runtime& rt) {
  // The point plays no part: one visible element with a wheel handler anywhere in the window sends
  // every scripted scroll through the queue.
  return std::ranges::any_of(rt.nodes, [](const commit::FlatNode& n) {
    const el::GestureHandlers* g = input::handlers_of(n).gestures.get();
    return !n.hidden && g != nullptr && g->on_wheel;
  });
}

// A scripted scroll with only a vertical delta moves the view under the point
// at once while no element takes wheel events; otherwise it enters as the
// host's wheel does, and the wheel handlers see it before any view scrolls.
void scroll(runtime::Runtime& rt, const kind::Scroll& s, el::Point at) {
  // With no wheel handler, a delta of (0, -30) scrolls here at once, while (-5, 0) goes on to the
  // queue. The next line drops a scroll of (0, 0), which would otherwise show handlers an event
  // without movement.
  if (s.dx == 0 && !takes_wheel_events(rt)) return pointer::wheel_at(rt, at.x, at.y, s.dy);
  if (s.dx == 0 && s.dy == 0) return;
  gesture::queue_wheel(rt, {.dx = s.dx, .dy = s.dy, .x = at.x, .y = at.y, .modifiers = rt.input.modifiers});
}

void fling(runtime::Runtime& rt, const kind::Fling& f, el::Point at) {
  // Any sideways speed takes the entry that gets both speeds; a purely vertical fling takes the
  // other.
  if (f.vx != 0) return pointer::fling_x(rt, at.x, at.y, f.vx, f.vy);
  pointer::fling_at(rt, at.x, at.y, f.vy);
}

// Unlike a scroll, this record brings its own modifiers, phase and precision, and it is queued
// whether or not an element handles wheels.
void wheel(runtime::Runtime& rt, const kind::Wheel& w, el::Point at) {
  const input::Modifiers m = word_modifiers(w.modifiers);
  gesture::queue_wheel(rt, {.dx = w.dx,
                            .dy = w.dy,
                            .x = at.x,
                            .y = at.y,
                            .phase = phase_of(w.phase),
                            .modifiers = {m.shift, m.ctrl, m.alt, m.command, m.super},
                            .precise = w.precise});
}

std::expected<void, std::string> answer_popup(runtime::Runtime& rt, const kind::PopupMenuAnswer& a) {
  // An answer without an id is passed on as an empty choice. The view points into the record's own
  // string, which stays alive for the call.
  auto applied = popup::apply_result(rt, a.id ? std::optional<std::string_view>(*a.id) : std::nullopt);
  if (!applied) return std::unexpected("script pop-up menu: " + applied.error().message());
  return {};
}

std::expected<void, std::string> answer_dialog(runtime::Runtime& rt, const kind::FileDialogAnswer& a) {
  // The callee reports trouble by returning a text, so an empty optional is the success here.
  if (std::optional<std::string> error = input::file_dialog::script_answer(rt, a.path))
    return std::unexpected("script file dialog: " + *error);
  return {};
}

}  // namespace

// The base size is the viewport at construction, so the runtime needs its starting size by now.
// The caption state is borrowed, not owned, and has to outlive the replay.
ScriptReplay::ScriptReplay(std::vector<ScriptEvent> events, runtime::Runtime& rt, keycaps::OverlayState* keycaps)
    : events_(std::move(events)), base_width_(rt.viewport[0]), base_height_(rt.viewport[1]), keycaps_(keycaps) {
  windows::LocalClipboard::serve(clipboard_, rt);
}

bool ScriptReplay::starts_at_zero() const {
  // Leading marks are skipped: a mark at 0 before a tap at 0.5 gives false, as does a list that is
  // empty or holds only marks. The search covers the whole list, whatever has been delivered.
  const auto first = std::ranges::find_if_not(events_, is_mark);
  return first != events_.end() && first->time <= kDueSlack;
}

bool ScriptReplay::input_due(double t) const {
  // Uses the same cursor and time bound as the delivery but moves nothing. The loop may stop at
  // the first later record because the list is sorted.
  for (std::size_t i = next_; i < events_.size() && events_[i].time <= t + kDueSlack; ++i)
    if (!is_mark(events_[i])) return true;
  return false;
}

std::expected<std::size_t, std::string> ScriptReplay::deliver_due(runtime::Runtime& rt, double t) {
  // Handlers' requests were served as their effects were applied; a paste
  // that input asked for outside a handler (a shortcut, a menu's entry) is
  // served here, before the next inputs.
  clipboard_->tick();
  // This comes before the loop, so a paste that a record below asks for is not served by this
  // flush.
  kelp::clipboard::flush_pending(rt);
  std::size_t inputs = 0;
  // With records at 0.1, 0.1 and 0.3, a call for 0.1 delivers the first two in order and leaves
  // the cursor on the third.
  for (; next_ < events_.size() && events_[next_].time <= t + kDueSlack; ++next_) {
    // Returning here skips the increment, so the cursor stays on the failing record and the count
    // so far is dropped.
    if (auto delivered = deliver(rt, events_[next_]); !delivered) return std::unexpected(delivered.error());
    inputs += is_mark(events_[next_]) ? 0 : 1;
  }
  return inputs;
}

std::expected<el::Point, std::string> ScriptReplay::point_of(const runtime::Runtime& rt,
                                                             const ScriptEvent& event) const {
  // The order of the cases matters: an explicit point wins, then a key, then the pointer's place
  // for the kinds that use it, and last an offset from the previous press.
  if (const auto* p = std::get_if<script::PointTarget>(&event.target)) return el::Point{p->x, p->y};
  if (const auto* k = std::get_if<script::KeyTarget>(&event.target)) {
    // The key is looked up when the record is delivered, against the runtime as earlier records
    // have left it.
    const std::optional<el::Point> at = input::links::target_point(rt, k->key);
    if (!at) return std::unexpected("script: no element with key " + base::quoted(k->key));
    return *at;
  }
  if (at_pointer_without_target(event))
    return rt.input.pointer.inside ? rt.input.pointer.pos : el::Point{};
  // By now the target has to be the one without a place; std::get throws for any other. After a
  // press at (10, 10), an offset of (5, 0) gives (15, 10); before any press it gives (5, 0).
  const auto& offset = std::get<script::NoTarget>(event.target);
  const el::Point last = last_pointer_.value_or(el::Point{});
  return el::Point{last.x + offset.dx, last.y + offset.dy};
}

void ScriptReplay::resize(runtime::Runtime& rt, const kind::Resize& change) {
  // A change of zero both ways starts a new sequence by taking the current size as its base. Later
  // changes are totals from that base, not steps: from a width of 40, changes of 10 and then 20
  // give 50 and then 60.
  if (change.dw == 0 && change.dh == 0) {
    base_width_ = rt.viewport[0];
    base_height_ = rt.viewport[1];
    return;
  }
  // Neither side goes below 1: a width of 40 changed by -100 becomes 1.
  windows::glue::resize(rt, std::max(1.0f, base_width_ + change.dw), std::max(1.0f, base_height_ + change.dh),
                        rt.scale);
}

// The chord goes to the handler registered for it, never to the window's keys;
// its handler runs with the application's messages.
std::expected<void, std::string> ScriptReplay::press_shortcut(const shortcuts::keys::Shortcut& chord) {
  const shortcuts::ShortcutResult pressed =
      shortcuts_ ? shortcuts_->trigger(chord.key, chord.modifiers)
                 : shortcuts::ShortcutResult(std::unexpected(shortcuts::ShortcutError::app_not_running()));
  if (!pressed) return std::unexpected("script shortcut: " + pressed.error().message());
  return {};
}

// The application is opened again: its own callback decides what that means,
// with the runtime's next frame applying what it asked for.
void ScriptReplay::reopen(runtime::Runtime& rt) {
  // Without a callback the record succeeds and does nothing.
  if (!reopen_) return;
  runtime::Tx tx;
  static_cast<void>(reopen_({.primary = rt.state_ref(), .secondary = std::nullopt}, true, tx));
  // The effects are applied while the transaction still holds them; the append below moves it
  // away. The commit flag is set by hand because this call does not come through an input event.
  rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  rt.needs_commit = true;
}

std::expected<void, std::string> ScriptReplay::deliver(runtime::Runtime& rt, const ScriptEvent& event) {
  // The point is settled before the delivery, which may move or remove the element aimed at; the
  // caption then uses the same point.
  const auto at = point_of(rt, event);
  if (!at) return std::unexpected(at.error());
  auto delivered = deliver_at(rt, event, *at);
  // Only a record that was delivered is captioned.
  if (delivered && keycaps_) keycaps::record_script_event(*keycaps_, event, *at);
  return delivered;
}

std::expected<void, std::string> ScriptReplay::deliver_at(runtime::Runtime& rt, const ScriptEvent& event,
                                                          el::Point p) {
  return std::visit(
      [&](const auto& k) -> std::expected<void, std::string> {
        using K = std::decay_t<decltype(k)>;
        // Kinds that name no place ignore the point. A kind without a branch in this chain
        // compiles, succeeds and does nothing, as a mark does, so a new kind takes effect only
        // once it has a branch.
        if constexpr (std::is_same_v<K, kind::WindowFocus>) {
          windows::glue::set_window_focus(rt, k.focused);
        } else if constexpr (std::is_same_v<K, kind::MenuActivate>) {
          return script::activate_menu_item(menu_, k.id);
        } else if constexpr (std::is_same_v<K, kind::PopupMenuAnswer>) {
          return answer_popup(rt, k);
        } else if constexpr (std::is_same_v<K, kind::FileDialogAnswer>) {
          return answer_dialog(rt, k);
        } else if constexpr (std::is_same_v<K, kind::RawKey>) {
          raw_key(rt, k);
        } else if constexpr (std::is_same_v<K, kind::GlobalShortcut>) {
          return press_shortcut(k.chord);
        } else if constexpr (std::is_same_v<K, kind::Reopen>) {
          reopen(rt);
        } else if constexpr (std::is_same_v<K, kind::PointerMove>) {
          // A move leaves the last press point alone: a press without a place after it still goes
          // to where the previous press was.
          pointer::motion(rt, true, p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::PrimaryPress> || std::is_same_v<K, kind::SecondaryPress>) {
          // Presses of every button record their point for later records without a place; releases
          // do not.
          last_pointer_ = p;
          const ButtonKind b = std::is_same_v<K, kind::PrimaryPress> ? ButtonKind::primary : ButtonKind::secondary;
          gesture::pointer_pressed(rt, {.kind = b, .code = 0}, p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::PrimaryRelease> || std::is_same_v<K, kind::SecondaryRelease>) {
          const ButtonKind b = std::is_same_v<K, kind::PrimaryRelease> ? ButtonKind::primary : ButtonKind::secondary;
          gesture::pointer_released(rt, {.kind = b, .code = 0}, p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::OtherPress>) {
          last_pointer_ = p;
          gesture::pointer_pressed(rt, other_button(k.button), p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::OtherRelease>) {
          gesture::pointer_released(rt, other_button(k.button), p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::Key>) {
          // Only the press is entered; the matching key-up is a record of its own.
          press_key(rt, key_event(k.key, k.modifiers), k.repeat);
        } else if constexpr (std::is_same_v<K, kind::CodedKey>) {
          // A coded press shares the path of a plain key, paste shortcut included, while a coded
          // release only queues a key-up.
          if (k.transition.pressed) {
            press_key(rt, key_event(k.key, k.modifiers), k.transition.repeat);
          } else {
            gesture::queue_key_up(rt, key_event(k.key, k.modifiers));
          }
        } else if constexpr (std::is_same_v<K, kind::KeyRelease>) {
          gesture::queue_key_up(rt, key_event(k.key, k.modifiers));
        } else if constexpr (std::is_same_v<K, kind::Paste>) {
          paste(rt, k.payload);
        } else if constexpr (std::is_same_v<K, kind::Scroll>) {
          scroll(rt, k, p);
        } else if constexpr (std::is_same_v<K, kind::Fling>) {
          fling(rt, k, p);
        } else if constexpr (std::is_same_v<K, kind::FileDrag>) {
          file_drag(rt, k, p);
        } else if constexpr (std::is_same_v<K, kind::Wheel>) {
          wheel(rt, k, p);
        } else if constexpr (std::is_same_v<K, kind::Magnify>) {
          gesture::queue_magnify(
              rt, {.kind = input::GestureKind::magnify, .value = k.delta, .x = p.x, .y = p.y, .phase = phase_of(k.phase)},
              p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::Rotate>) {
          gesture::queue_rotate(rt, k.degrees, p.x, p.y, phase_of(k.phase));
        } else if constexpr (std::is_same_v<K, kind::SmartMagnify>) {
          gesture::queue_smart_magnify(rt, p.x, p.y);
        } else if constexpr (std::is_same_v<K, kind::Resize>) {
          resize(rt, k);
        }
        // A mark only names a time.
        return {};
      },
      event.kind);
}

}  // namespace kelp::tooling::headless
