#include "kelp/windows/local_clipboard.h"

#include <utility>

#include "kelp/dispatch/clipboard_reply.h"
#include "kelp/input/text_target.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window_requests.h"

namespace kelp::windows {

LocalClipboard::LocalClipboard() : store_(std::make_shared<Store>()) {}

void LocalClipboard::Store::tick(clipboard::ClipboardOwner::Clock::time_point now) {
  const std::lock_guard lock(mutex);
  if (owner.due(now)) clear(nullptr);
}

void LocalClipboard::Store::clear(const runtime::ClipboardLease* lease) {
  const std::lock_guard lock(mutex);
  // Only our own expiring write is ever taken off: nothing else is owned.
  if (!owner.owns() || !owner.clears(lease)) return;
  content.reset();
  ++generation;
  owner.cleared();
}

void LocalClipboard::Store::write(runtime::ClipboardContent written) {
  const std::lock_guard lock(mutex);
  if (!owner.prepare(written)) return;
  content = std::move(written);
  ++generation;
  owner.written(*content, clipboard::ClipboardOwner::Clock::now());
  if (owner.cancelled()) clear(content->lease.get());
}

std::optional<runtime::ClipboardContent> LocalClipboard::Store::read(clipboard::ReadMode mode) {
  const std::lock_guard lock(mutex);
  tick(clipboard::ClipboardOwner::Clock::now());
  if (!content) return std::nullopt;
  std::optional<runtime::ClipboardContent> found = clipboard::read_back(*content, mode);
  owner.mark(found);
  return found;
}

void LocalClipboard::flush(runtime::Runtime& rt) {
  runtime::ClipboardRequests& requests = rt.clipboard;
  if (!requests.writable) requests.writable = [] { return true; };
  store_->tick(clipboard::ClipboardOwner::Clock::now());
  if (std::exchange(requests.clear, false)) store_->clear(nullptr);
  if (std::optional<runtime::ClipboardContent> write = std::exchange(requests.write, std::nullopt)) {
    if (write->lease) {
      write->lease->connect([weak = std::weak_ptr<Store>(store_)](std::shared_ptr<runtime::ClipboardLease> lease) {
        if (const std::shared_ptr<Store> store = weak.lock()) store->clear(lease.get());
      });
    }
    store_->write(std::move(*write));
  }
  if (std::optional<std::optional<std::string>> paste = std::exchange(rt.input.paste_request, std::nullopt)) {
    const el::PasteMode purpose = input::text_input_purpose(rt, *paste);
    queue_paste_answer(rt, {.key = std::move(*paste), .purpose = purpose}, store_->read(paste_mode(purpose)));
  }
  for (const std::uint64_t id : std::exchange(requests.reads, {})) {
    // A handler's read always gets its answer, an empty one when nothing is held.
    std::optional<runtime::ClipboardContent> found = store_->read(clipboard::ReadMode::full);
    dispatch::queue_clipboard_reply(rt, id, found ? std::move(*found) : runtime::ClipboardContent{});
  }
}

}  // namespace kelp::windows
