/*
 * Carries clipboard work between the runtime and the clipboard worker. drain takes the pending
 * requests out of the runtime and send starts a read; its answer lands in a locked inbox, the
 * window is woken, and deliver queues the text as a paste.
 */
#include "kelp/windows/window_requests.h"

#include "kelp/el/wipe.h"
#include "kelp/input/queue.h"
#include "kelp/input/text_target.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows {

WindowRequests::WindowRequests(std::shared_ptr<WindowHandle> handle) : handle_(std::move(handle)) {}

void WindowRequests::drain(runtime::Runtime& rt) {
  runtime::ClipboardRequests& requests = rt.clipboard;
  if (std::exchange(requests.clear, false)) {
    // Uses running rather than start: clearing alone does not bring up a worker. Clear precedes
    // write, so content written in the same pass is requested last.
    if (clipboard::Worker* worker = clipboard::running()) worker->clear();
  }
  if (std::optional<runtime::ClipboardContent> write = std::exchange(requests.write, std::nullopt)) {
    if (clipboard::Worker* worker = clipboard::start()) {
      worker->write(std::move(*write));
    } else {
      // Without a worker the content is overwritten before being dropped, as it may be sensitive.
      el::wipe(write->text);
      if (write->html) el::wipe(*write->html);
    }
  }
  // The outer optional says whether a paste was asked for, the inner one whether it names a
  // target.
  if (std::optional<std::optional<std::string>> paste = std::exchange(rt.input.paste_request, std::nullopt)) {
    const std::uint8_t purpose = input::text_input_purpose(rt, *paste);
    send({.key = std::move(*paste), .purpose = purpose});
  }
}

void WindowRequests::send(PasteTarget target) {
  clipboard::Worker* worker = clipboard::start();
  if (worker == nullptr) return;
  // The callback captures the inbox and handle, not this object. It releases the lock before
  // waking the window.
  worker->read([inbox = inbox_, handle = handle_, target = std::move(target)](std::optional<std::string> text) {
    {
      const std::lock_guard lock(inbox->mutex);
      inbox->answers.push_back({.target = target, .text = std::move(text)});
    }
    if (handle) handle->request(WakeKind::inbox);
  });
}

bool WindowRequests::deliver(runtime::Runtime& rt) {
  std::vector<Answer> answers;
  {
    const std::lock_guard lock(inbox_->mutex);
    // Swapping keeps the lock short. Answers without text still count towards the true result.
    answers.swap(inbox_->answers);
  }
  for (Answer& a : answers) {
    if (!a.text) continue;  // nothing to paste
    input::queue_paste(rt, el::PasteRequest{.text = std::move(*a.text), .html = std::nullopt, .mode = a.target.purpose},
                       std::optional<std::optional<std::string>>(std::move(a.target.key)));
  }
  return !answers.empty();
}

}  // namespace kelp::windows
