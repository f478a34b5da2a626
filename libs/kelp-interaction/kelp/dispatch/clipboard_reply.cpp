/*
 * Carries a finished clipboard read through the window's event queue and, at dispatch, to the
 * callback waiting under the same id.
 */
#include "kelp/dispatch/clipboard_reply.h"

#include "kelp/clipboard/html_sanitize.h"
#include "kelp/el/wipe.h"
#include "kelp/window_state/window_state.h"

namespace kelp::dispatch {

void queue_clipboard_reply(window_state::WindowState& rt, std::uint64_t id, runtime::ClipboardContent content) {
  if (content.html) {
    std::optional<std::string> clean;
    if (rt.input.sanitize_html) clean = rt.input.sanitize_html(*content.html);
    else clean = clipboard::html::sanitize(*content.html);
    // Zero-filled before the assignment below, which would otherwise release or overwrite the old
    // text with no wipe.
    el::wipe(*content.html);
    content.html = std::move(clean);
  }
  runtime::InputEvent e(runtime::EventKind::clipboard_callback);
  e.word = id;
  e.payload = std::make_unique<ClipboardReplyPayload>(std::move(content));
  rt.events.push(std::move(e));
}

bool run_clipboard_callback(window_state::WindowState& rt, runtime::InputEvent& e, runtime::Tx& tx) {
  // Owned here, so the content outlives the callback and is released on each return.
  const std::unique_ptr<runtime::EventPayload> payload = std::move(e.payload);
  const auto* reply = dynamic_cast<const ClipboardReplyPayload*>(payload.get());
  std::optional<runtime::ClipboardReadCallback> callback = rt.clipboard.answer(e.word);
  if (reply == nullptr || !callback) return false;
  (*callback)(rt.handler_states(), reply->content, tx);
  return true;
}

}  // namespace kelp::dispatch
