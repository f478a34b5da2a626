#include "kelp/windows/window_requests.h"

#include "kelp/clipboard/flush_pending.h"
#include "kelp/windows/clipboard_owner.h"
#include "kelp/input/text_target.h"
#include "kelp/dispatch/clipboard_reply.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows {

// A rich field takes HTML too; a target whose own paste handler decides
// takes everything the clipboard has.
clipboard::ReadMode paste_mode(el::PasteMode purpose) {
  switch (purpose) {
    case el::PasteMode::PlainText: return clipboard::ReadMode::text;
    case el::PasteMode::RichText: return clipboard::ReadMode::rich;
    case el::PasteMode::TargetDecides: break;
  }
  return clipboard::ReadMode::full;
}

WindowRequests::WindowRequests(std::shared_ptr<WindowHandle> handle) : handle_(std::move(handle)) {}

void WindowRequests::drain(runtime::Runtime& rt) {
  runtime::ClipboardRequests& requests = rt.clipboard;
  if (!requests.writable) requests.writable = [] { return clipboard::start() != nullptr; };
  if (std::exchange(requests.clear, false)) {
    if (clipboard::Worker* worker = clipboard::running()) worker->clear();
  }
  if (std::optional<runtime::ClipboardContent> write = std::exchange(requests.write, std::nullopt)) {
    // Without a worker the write is dropped, its texts zero-filled as it goes;
    // its lease hears why.
    if (clipboard::Worker* worker = clipboard::start()) {
      // The lease may later ask the worker to clear its write; the worker
      // is looked up then, so a lease never keeps a stopped one alive.
      if (write->lease) {
        write->lease->connect([](std::shared_ptr<runtime::ClipboardLease> lease) {
          if (clipboard::Worker* w = clipboard::running()) w->clear(std::move(lease));
        });
      }
      worker->write(std::move(*write));
    } else {
      clipboard::ClipboardOwner::failed(*write, "no clipboard");
    }
  }
  if (std::optional<std::optional<std::string>> paste = std::exchange(rt.input.paste_request, std::nullopt)) {
    const el::PasteMode purpose = input::text_input_purpose(rt, *paste);
    send({.key = std::move(*paste), .purpose = purpose});
  }
  for (const std::uint64_t id : std::exchange(requests.reads, {})) send_read(id);
}

void WindowRequests::send(PasteTarget target) {
  const clipboard::ReadMode mode = paste_mode(target.purpose);
  ask(mode, std::move(target));
}

void WindowRequests::send_read(std::uint64_t id) { ask(clipboard::ReadMode::full, id); }

void WindowRequests::ask(clipboard::ReadMode mode, std::variant<PasteTarget, std::uint64_t> target) {
  clipboard::Worker* worker = clipboard::start();
  if (worker == nullptr) return;
  worker->read(mode, [inbox = inbox_, handle = handle_, target = std::move(target)](
                         std::optional<runtime::ClipboardContent> content) {
    {
      const std::lock_guard lock(inbox->mutex);
      inbox->answers.push_back({.target = target, .content = std::move(content)});
    }
    if (handle) handle->request(WakeKind::inbox);
  });
}

bool WindowRequests::deliver(runtime::Runtime& rt) {
  std::vector<Answer> answers;
  {
    const std::lock_guard lock(inbox_->mutex);
    answers.swap(inbox_->answers);
  }
  for (Answer& a : answers) {
    if (auto* paste = std::get_if<PasteTarget>(&a.target)) {
      kelp::clipboard::queue_paste_answer(rt, std::move(paste->key), paste->purpose, std::move(a.content));
    } else {
      // A read is always answered, so that its callback runs.
      dispatch::queue_clipboard_reply(rt, std::get<std::uint64_t>(a.target),
                                     a.content ? std::move(*a.content) : runtime::ClipboardContent{});
    }
  }
  return !answers.empty();
}

}  // namespace kelp::windows
