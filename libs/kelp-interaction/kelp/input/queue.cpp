/*
 * Wraps keys, input-method events and pastes as events on the runtime's one queue. Keys have their
 * own event kind and two marker bytes, while the others share the kind `payload` and differ in the
 * type of the object they own.
 */
#include "kelp/input/queue.h"

#include "kelp/clipboard/html_sanitize.h"
#include "kelp/el/wipe.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

using runtime::EventKind;
using runtime::InputEvent;

void push_payload(window_state::WindowState& rt, std::unique_ptr<runtime::EventPayload> payload) {
  InputEvent e(EventKind::payload);
  e.payload = std::move(payload);
  rt.events.push(std::move(e));
}

}  // namespace

void push_key(window_state::WindowState& rt, el::KeyEvent key, std::uint8_t platform_byte, std::uint8_t caller_byte) {
  InputEvent e(EventKind::key);
  e.sub_kind = platform_byte;
  e.flag = caller_byte;
  e.payload = std::make_unique<KeyPayload>(std::move(key));
  rt.events.push(std::move(e));
}

void push_window_event(window_state::WindowState& rt, el::KeyEvent key) { push_key(rt, std::move(key), 1, 0); }

void push_ime_event(window_state::WindowState& rt, ImeEvent event) {
  push_payload(rt, std::make_unique<ImePayload>(std::move(event)));
}

void push_ime_reset(window_state::WindowState& rt) {
  // The empty composition waits its turn in the queue, while the changed flag is set at once.
  push_ime_event(rt, ImeEvent{.kind = ImeKind::preedit, .text = {}, .range = std::nullopt});
  rt.input.text_input_changed = true;
}

void queue_paste(window_state::WindowState& rt, el::PasteRequest request, std::optional<std::optional<std::string>> target) {
  if (request.html) {
    std::optional<std::string> clean;
    if (rt.input.sanitize_html) clean = rt.input.sanitize_html(*request.html);
    else clean = clipboard::html::clean_pasted_html(*request.html, request.text);
    // The order matters: the sanitiser must have read the raw HTML before the wipe, and the
    // assignment below gives up the buffer that the wipe has to reach.
    el::wipe(*request.html);
    request.html = std::move(clean);
  }
  push_payload(rt, std::make_unique<PastePayload>(std::move(request), std::move(target)));
}

}  // namespace kelp::input
