#pragma once
// Input entries of a window runtime: keys from the host and from handlers,
// input-method events, and pastes, queued with the stamp of the input that
// caused them; the frame's input pass dispatches them in that order.

#include <cstdint>
#include <memory>
#include <string>

#include "kelp/el/key.h"
#include "kelp/el/paste_request.h"
#include "kelp/runtime/events/input_event.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The key of a `key` event; the event's `sub_kind` holds the platform byte
// (1: queued from a platform key event) and `flag` the caller's byte.
struct KeyPayload final : runtime::EventPayload {
  explicit KeyPayload(el::KeyEvent k) : key(std::move(k)) {}
  el::KeyEvent key;
};

enum class ImeKind : std::uint8_t { preedit = 0, commit = 1 };

// A platform input-method event: the composition and its selected byte range,
// or committed text.
struct ImeEvent {
  ImeKind kind = ImeKind::preedit;
  std::string text;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> range;
};

// The payloads of a `payload` event that input queues.
struct ImePayload final : runtime::EventPayload {
  explicit ImePayload(ImeEvent e) : event(std::move(e)) {}
  ImeEvent event;
};
struct PastePayload final : runtime::EventPayload {
  explicit PastePayload(el::PasteRequest r, std::optional<std::optional<std::string>> t = std::nullopt)
      : request(std::move(r)), target(std::move(t)) {}
  el::PasteRequest request;
  // Where the paste was asked for: absent for injected content, present
  // without a key for the window, with a key for that text field.
  std::optional<std::optional<std::string>> target;
};

// Queues a key event as it is: `platform_byte` 1 for the host's platform key
// path, `caller_byte` as the caller passes it.
void push_key(window_state::WindowState& rt, el::KeyEvent key, std::uint8_t platform_byte, std::uint8_t caller_byte);
// A key from the window host's platform key path.
void push_window_event(window_state::WindowState& rt, el::KeyEvent key);
void push_ime_event(window_state::WindowState& rt, ImeEvent event);
// Empties the composition and marks the text input changed.
void push_ime_reset(window_state::WindowState& rt);
// Queues a paste; pasted HTML is sanitised first and the incoming buffer zero-filled.
void queue_paste(window_state::WindowState& rt, el::PasteRequest request,
                 std::optional<std::optional<std::string>> target = std::nullopt);

}  // namespace kelp::input
