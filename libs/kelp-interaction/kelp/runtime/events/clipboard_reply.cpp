/*
 * Brings a clipboard read's answer back to its handler in two steps: the content is queued as an
 * event carrying the read's id, and running that event looks up the waiting callback by the id.
 */
#include "kelp/runtime/events/clipboard_reply.h"

#include "kelp/el/wipe.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime {

void queue_clipboard_reply(window_state::WindowState& rt, std::uint64_t id, ClipboardContent content) {
  // Without a sanitizer the HTML is dropped, and the raw HTML is wiped either way.
  if (content.html) {
    std::optional<std::string> clean;
    if (rt.input.sanitize_html) clean = rt.input.sanitize_html(*content.html);
    el::wipe(*content.html);
    content.html = std::move(clean);
  }
  InputEvent e(EventKind::clipboard_callback);
  e.word = id;
  e.payload = std::make_unique<ClipboardReplyPayload>(std::move(content));
  rt.events.push(std::move(e));
}

bool run_clipboard_callback(window_state::WindowState& rt, InputEvent& e, Tx& tx) {
  const std::unique_ptr<EventPayload> payload = std::move(e.payload);
  const auto* reply = dynamic_cast<const ClipboardReplyPayload*>(payload.get());
  // Taken before the payload is checked, so an event with another payload still uses up its read.
  std::optional<ClipboardReadCallback> callback = rt.clipboard.answer(e.word);
  if (reply == nullptr || !callback) return false;
  (*callback)(rt.handler_states(), reply->content, tx);
  return true;
}

}  // namespace kelp::runtime
