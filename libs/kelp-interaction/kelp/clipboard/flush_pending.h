#pragma once
// Handing a runtime's pending clipboard work to its clipboard service once a
// frame's effects are applied: the clear, the write, the paste, then the
// handlers' reads, whose answers are queued as events for the next dispatch.

#include <optional>
#include <string>

#include "kelp/el/paste_request.h"
#include "kelp/runtime/clipboard_content.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::clipboard {

// Without a service the pending work stays for the window's host; with one,
// every pending slot is emptied, whatever the service answers.
void flush_pending(window_state::WindowState& rt);

// Queues what a paste for the field `key` (none: the window's text receiver)
// of `purpose` read as the runtime's paste event; nothing when it read
// nothing the field takes (a picture only for a field that decides itself,
// never a file list).
void queue_paste_answer(window_state::WindowState& rt, std::optional<std::string> key, el::PasteMode purpose,
                        std::optional<runtime::ClipboardContent> content);

}  // namespace kelp::clipboard
