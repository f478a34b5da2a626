#pragma once
// The answer to a handler's clipboard read: queued as an event of the window
// that asked, it runs the callback registered under the read's id once.

#include <cstdint>

#include "kelp/runtime/clipboard_content.h"
#include "kelp/runtime/events/input_event.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::dispatch {

struct ClipboardReplyPayload final : runtime::EventPayload {
  explicit ClipboardReplyPayload(runtime::ClipboardContent c) : content(std::move(c)) {}
  runtime::ClipboardContent content;
};

// Queues the content read for read `id`; its HTML is sanitised first (by the
// window's sanitiser, else the built-in one) and the unsanitised bytes zero-filled.
void queue_clipboard_reply(window_state::WindowState& rt, std::uint64_t id, runtime::ClipboardContent content);
// Runs the callback waiting under the event's id with the event's content;
// false, with the content released, when no read waits under that id.
bool run_clipboard_callback(window_state::WindowState& rt, runtime::InputEvent& e, runtime::Tx& tx);

}  // namespace kelp::dispatch
