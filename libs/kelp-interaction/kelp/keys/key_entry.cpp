/*
 * Takes key words from the host either into the event queue or straight through key_dispatch.
 * keyboard_event queues what it gets, except that releases and modifier snapshots without a
 * logical key go to key_now, which dispatches only when no event waits and no commit is due.
 * key_dispatch does the press and release bookkeeping, offers the word to the raw-key handler and,
 * if that declines, passes the logical key to dispatch_logical. The result and the live_only flag
 * then tell key_now whether to ask for a commit.
 */
#include "kelp/keys/key_entry.h"

#include "kelp/input/keyboard/raw_key.h"
#include "kelp/input/keyboard/repeat_guard.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/text_target.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/key_up.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {
namespace {

void hide_tooltip(window_state::WindowState& rt) {
  window_state::HelpState& help = rt.input.help;
  if (!help.current) return;
  help.suppressed = true;
  help.shown_key.reset();
}

std::array<bool, 5> flags(const input::Modifiers& m) { return {m.shift, m.ctrl, m.alt, m.command, m.super}; }

// A key word replaces the modifiers but leaves snapshot_shift alone, a modifier snapshot sets
// both, and the remaining kind of word clears both and hides the tooltip as a press does.
void record_modifiers(window_state::WindowState& rt, const input::KeyInput& word) {
  if (const auto* k = std::get_if<input::KeyWord>(&word)) {
    rt.input.modifiers = flags(k->modifiers);
    if (k->pressed) hide_tooltip(rt);
  } else if (const auto* m = std::get_if<input::ModifiersWord>(&word)) {
    rt.input.modifiers = flags(m->modifiers);
    rt.input.snapshot_shift = m->modifiers.shift;
  } else {
    rt.input.modifiers = {};
    rt.input.snapshot_shift = false;
    hide_tooltip(rt);
  }
}

bool escape_press(const input::KeyInput& word) {
  const auto* k = std::get_if<input::KeyWord>(&word);
  return k != nullptr && k->pressed && k->code == input::key_code::escape;
}

void push_word(window_state::WindowState& rt, input::KeyInput word, std::optional<LogicalKey> key) {
  runtime::InputEvent e(runtime::EventKind::key_press);
  e.payload = std::make_unique<KeyInputPayload>(word, std::move(key));
  rt.events.push(std::move(e));
}

// Wipes before the reset, which by itself would leave the typed characters in released memory.
void drop_key(std::optional<LogicalKey>& key) {
  if (key) gesture::wipe_key(key->key);
  key.reset();
}

// Ctrl+V (without Alt and Super) with a taker records the paste request.
bool paste_shortcut(const input::KeyWord& k, const el::KeyEvent& key) {
  const auto* command = std::get_if<el::CommandKey>(&key.key);
  return k.pressed && command != nullptr && command->ch == U'v' && !k.modifiers.alt && !k.modifiers.super;
}

// The logical key after the raw-key handler let it pass: a release goes to the
// key-up listeners, Ctrl+V with a taker records the paste request, every other
// key goes through the focus dispatch.
bool dispatch_logical(window_state::WindowState& rt, const input::KeyWord* k, const el::KeyEvent& key, runtime::Tx& tx,
                      std::optional<bool>& outcome) {
  if (k != nullptr && !k->pressed) {
    // The release gets its own Tx, so take_outcome is handed the effects of this dispatch alone;
    // only then are they moved into `tx`.
    runtime::Tx up;
    up.physical_key = k->code;
    const bool handled = gesture::dispatch_key_up(rt, key, up);
    input::take_outcome(outcome, handled, up);
    tx.append(std::move(up));
    return handled;
  }
  // The taker is assigned last in the condition, so accepts_paste is asked only once the key is
  // known to be the paste shortcut.
  if (input::PasteTaker taker; k != nullptr && paste_shortcut(*k, key) && (taker = input::accepts_paste(rt)).accepted) {
    // Without a key the paste goes to the window's text receiver.
    rt.input.paste_request.emplace(taker.field_key);
    return !taker.field_key.has_value();
  }
  runtime::Tx press;
  press.physical_key = k != nullptr ? k->code : std::nullopt;
  press.repeat = k != nullptr && k->repeat;
  const bool handled = focus::dispatch_key(rt, key, press.repeat, press);
  input::take_outcome(outcome, handled, press);
  tx.append(std::move(press));
  return handled;
}

}  // namespace

bool keyboard_event(window_state::WindowState& rt, input::KeyInput word, std::optional<el::KeyEvent> key, std::uint32_t scan_code) {
  if (escape_press(word) && pointer::end_drag(rt)) {
    // This key never reaches the queue or key_dispatch, which would otherwise wipe it, so its text
    // is wiped here.
    if (key) gesture::wipe_key(*key);
    return true;
  }
  const auto* k = std::get_if<input::KeyWord>(&word);
  if (!key && (std::holds_alternative<input::ModifiersWord>(word) || (k != nullptr && !k->pressed))) return key_now(rt, word);
  if (k == nullptr || k->pressed) hide_tooltip(rt);
  std::optional<LogicalKey> logical;
  if (key) logical = LogicalKey{.key = std::move(*key), .scan_code = scan_code};
  push_word(rt, word, std::move(logical));
  return true;
}

bool key_now(window_state::WindowState& rt, input::KeyInput word) {
  const bool queue_empty = rt.events.empty();
  record_modifiers(rt, word);
  // Dispatching now would overtake older events or run against an outdated tree, so the word waits
  // its turn.
  if (!queue_empty || rt.needs_commit) {
    push_word(rt, word, std::nullopt);
    return false;
  }
  runtime::Tx tx;
  const bool handled = key_dispatch(rt, word, std::nullopt, tx);
  // Takes the flag out before the append, so that it does not travel on into pending_tx.
  const bool live_only = std::exchange(tx.live_only, false);
  // Has to come before the append, which moves the contents of `tx` away.
  rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  if (handled && live_only) {
    ++rt.input.live_only_count;
    rt.input.live_refresh = true;
  } else if (handled) {
    rt.needs_commit = true;
  }
  return handled;
}

void queue_key_input(window_state::WindowState& rt, input::KeyInput word) {
  record_modifiers(rt, word);
  if (escape_press(word) && pointer::end_drag(rt)) return;
  push_word(rt, word, std::nullopt);
}

void note_modifiers(window_state::WindowState& rt, const input::KeyInput& word) { record_modifiers(rt, word); }

bool key_dispatch(window_state::WindowState& rt, const input::KeyInput& word, std::optional<LogicalKey> key, runtime::Tx& tx) {
  const auto* k = std::get_if<input::KeyWord>(&word);
  if (std::holds_alternative<input::ResetWord>(word)) rt.key_state.key_up = {};
  if (k != nullptr && k->pressed) {
    // A press held back by the guard ends before note_key_down, so it neither counts as a key down
    // nor changes the remembered target.
    if (input::repeat_guard(rt, k->code, key ? &key->key : nullptr, k->repeat)) {
      drop_key(key);
      return false;
    }
    if (!input::is_modifier_code(k->code)) gesture::note_key_down(rt, k->repeat);
  }
  if (k != nullptr && !k->pressed) {
    // Another key's release leaves the record alone: with A recorded, releasing B keeps A.
    if (rt.input.key_down && rt.input.key_down->code == k->code) rt.input.key_down.reset();
    // A release of a key typed into a composition was counted to be swallowed.
    std::uint32_t& suppressed = rt.key_state.key_up.suppressed;
    // Without a logical key the release never gets to dispatch_key_up, whose swallow check lowers
    // the count otherwise. Lowering it here for keyed releases too would count one release twice.
    if (!key && !input::is_modifier_code(k->code) && suppressed > 0 && focus::composing(rt)) --suppressed;
  }
  std::optional<bool> outcome;
  const bool result = input::raw_key_handler(rt, word, tx, outcome) || (key && dispatch_logical(rt, k, key->key, tx, outcome));
  drop_key(key);
  // An empty outcome counts as not live only, so a handled key then leads key_now to a full
  // commit.
  tx.live_only = result && outcome == true;
  return result;
}

}  // namespace kelp::keys
