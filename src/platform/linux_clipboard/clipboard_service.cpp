#include "platform/linux_clipboard/clipboard_service.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "platform/linux_clipboard/clipboard_reader.h"

namespace talvo::platform {
namespace {

// The owner that serves the restored clipboard after the last paste.
struct KeptOwner {
  std::mutex lock;
  std::optional<OwnerHandle> handle;
};

KeptOwner& kept_clipboard_owner() {
  static KeptOwner* kept = new KeptOwner();  // lives until the process exits
  return *kept;
}

// What the kept owner serves, while it still runs.
std::optional<OwnServing> kept_serving() {
  std::lock_guard guard(kept_clipboard_owner().lock);
  const auto& handle = kept_clipboard_owner().handle;
  if (!handle || handle->stopped()->load()) return std::nullopt;
  OwnServing own{handle->owner()->window, {}};
  std::shared_lock offer(handle->offer()->lock);
  own.entries = handle->offer()->entries;
  return own;
}

}  // namespace

std::expected<ClipboardSnapshot, base::Error> x11_clipboard_service(std::string_view text) {
  auto owner = open_clipboard_owner("could not connect to DISPLAY for clipboard ownership");
  if (!owner) return std::unexpected(owner.error());
  auto reader = open_clipboard_reader();
  if (!reader) return std::unexpected(reader.error());
  auto timestamp = server_timestamp(**owner);
  if (!timestamp) return std::unexpected(timestamp.error());
  auto kept = snapshot_clipboard(*reader, kept_serving());
  if (!kept) return std::unexpected(kept.error());
  reader->conn.reset();
  auto offer = text_offer((*owner)->atoms, text);
  if (!offer) return std::unexpected(offer.error());
  auto handle = start_clipboard_owner(*owner, std::move(*offer), *timestamp);
  if (!handle) return std::unexpected(handle.error());
  return ClipboardSnapshot(std::move(*kept), std::move(*handle));
}

std::expected<void, base::Error> ClipboardSnapshot::restore() {
  if (!owner_) return {};
  OwnerHandle handle = std::move(*owner_);
  owner_.reset();
  if (!entries_) return std::unexpected(base::Error("clipboard snapshot was already restored"));
  std::vector<ClipboardEntry> kept = std::move(*entries_);
  entries_.reset();
  {
    std::unique_lock guard(handle.offer()->lock);
    std::swap(handle.offer()->entries, kept);
  }
  kept.clear();  // the transcript's entries

  const ClipboardOwner& owner = *handle.owner();
  xcb_connection_t* c = owner.conn.get();
  auto cookie = xcb_get_selection_owner(c, owner.atoms.clipboard);
  if (!connection_ok(c)) return std::unexpected(send_error(c, "could not query the X11 clipboard before restoration"));
  xcb_generic_error_t* error = nullptr;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, cookie, &error);
  if (reply == nullptr) {
    base::Error cause = error != nullptr ? x11_error(error) : base::Error(connection_error_text(c));
    return std::unexpected(std::move(cause).context("could not verify the X11 clipboard before restoration"));
  }
  const xcb_window_t current = reply->owner;
  std::free(reply);
  if (handle.stopped()->load() || current != owner.window) return {};  // someone copied since
  std::optional<OwnerHandle> previous;
  {
    std::lock_guard guard(kept_clipboard_owner().lock);
    previous = std::move(kept_clipboard_owner().handle);
    kept_clipboard_owner().handle = std::move(handle);
  }
  return {};
}

void release_kept_clipboard_owner() {
  std::optional<OwnerHandle> previous;
  std::lock_guard guard(kept_clipboard_owner().lock);
  previous = std::move(kept_clipboard_owner().handle);
  kept_clipboard_owner().handle.reset();
}

}  // namespace talvo::platform
