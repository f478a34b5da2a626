#pragma once
// The door through which keyboard input enters a window runtime from its
// host: one key word per press, release, modifier snapshot or reset,
// optionally with the logical key the windowing layer made of it. Input is
// queued for the next frame unless it carries no logical key and nothing
// waits, in which case it is dispatched at once. Escape ends a drag first.

#include <cstdint>
#include <optional>
#include <variant>

#include "kelp/el/key.h"
#include "kelp/input/keyboard/key_input.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

inline constexpr std::uint32_t kNoScanCode = 0xffffffffu;

// The logical key that came with a key word.
struct LogicalKey {
  el::KeyEvent key;
  std::uint32_t scan_code = kNoScanCode;
};

// The payload of a queued key word.
struct KeyInputPayload final : runtime::EventPayload {
  KeyInputPayload(input::KeyInput w, std::optional<LogicalKey> k) : word(w), key(std::move(k)) {}
  input::KeyInput word;
  std::optional<LogicalKey> key;
};

// A key press or release from the host. True when consumed (queued, or it ended a drag).
bool keyboard_event(window_state::WindowState& rt, input::KeyInput word, std::optional<el::KeyEvent> key, std::uint32_t scan_code);
// Key input without a logical key: dispatched at once when nothing waits and
// the tree is current, else queued (answering false).
bool key_now(window_state::WindowState& rt, input::KeyInput word);
void queue_key_input(window_state::WindowState& rt, input::KeyInput word);
// Records the word's modifiers only.
void note_modifiers(window_state::WindowState& rt, const input::KeyInput& word);
// The key dispatch proper; consumes the logical key.
bool key_dispatch(window_state::WindowState& rt, const input::KeyInput& word, std::optional<LogicalKey> key, runtime::Tx& tx);

}  // namespace kelp::keys
