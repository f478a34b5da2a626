/*
 * Serves a runtime's clipboard from a store in memory, shared by reference count. Public calls go
 * through the store, which drops an expired write before reading or replacing content. Store
 * methods call each other with the lock held, so the mutex must allow the same thread to lock it
 * again.
 */
#include "kelp/windows/local_clipboard.h"

#include <utility>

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
  // A refused write leaves the previous content and generation as they were.
  if (!owner.prepare(written)) return;
  content = std::move(written);
  ++generation;
  owner.written(*content, clipboard::ClipboardOwner::Clock::now());
  // The lease may have been cancelled before the content was stored, when its callback had nothing
  // to clear, so this is checked again here.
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

void LocalClipboard::serve(const std::shared_ptr<LocalClipboard>& clipboard, runtime::Runtime& rt) {
  rt.clipboard.service = clipboard;
  rt.clipboard.writable = [] { return true; };
}

void LocalClipboard::tick() { store_->tick(clipboard::ClipboardOwner::Clock::now()); }

void LocalClipboard::clear() {
  tick();
  store_->clear(nullptr);
}

void LocalClipboard::write(runtime::ClipboardContent content) {
  tick();
  if (content.lease) {
    // The weak pointer keeps a lease from prolonging the store's life; once the store is gone, the
    // callback does nothing.
    content.lease->connect([weak = std::weak_ptr<Store>(store_)](std::shared_ptr<runtime::ClipboardLease> lease) {
      if (const std::shared_ptr<Store> store = weak.lock()) store->clear(lease.get());
    });
  }
  store_->write(std::move(content));
}

std::optional<runtime::ClipboardContent> LocalClipboard::read(std::optional<el::PasteMode> purpose) {
  return store_->read(purpose ? paste_mode(*purpose) : clipboard::ReadMode::full);
}

}  // namespace kelp::windows
