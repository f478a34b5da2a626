#include "platform/linux_clipboard/clipboard_service.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "platform/linux_clipboard/clipboard_prefetch.h"
#include "platform/linux_clipboard/clipboard_reader.h"

namespace talvo::platform {
namespace {

// The owner that serves the restored clipboard after the last paste.
struct KeptOwner {
  std::mutex lock;
  std::optional<OwnerHandle> handle;
};

KeptOwner& kept_clipboard_owner() {
  static KeptOwner kept;
  return kept;
}

// Leaves CLIPBOARD without an owner, as it was before the paste. At the time of
// our own claim, so that a newer owner's claim stands; the owner thread ends on
// the SelectionClear that follows.
std::expected<void, base::Error> give_up_clipboard(const OwnerHandle& handle) {
  const ClipboardOwner& owner = *handle.owner();
  xcb_connection_t* c = owner.conn.get();
  auto cookie = xcb_set_selection_owner_checked(c, XCB_NONE, owner.atoms.clipboard, handle.claimed_at());
  return check(c, cookie, "could not give up the X11 clipboard", "the X11 server refused to give up the clipboard");
}

}  // namespace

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

namespace {

// Every target of the clipboard now: read while the shortcut was held when
// nobody has claimed the clipboard since, else read here.
std::expected<std::vector<ClipboardEntry>, base::Error> clipboard_now(SnapshotWaits waits) {
  if (std::optional<std::vector<ClipboardEntry>> early = take_prefetched_clipboard()) return std::move(*early);
  auto reader = open_clipboard_reader();
  if (!reader) return std::unexpected(reader.error());
  reader->target_wait = waits.target;
  reader->snapshot_wait = waits.total;
  return snapshot_clipboard(*reader, kept_serving());
}

}  // namespace

std::expected<ClipboardSnapshot, base::Error> x11_clipboard_service(std::string_view text, SnapshotWaits waits) {
  auto owner = open_clipboard_owner("could not connect to DISPLAY for clipboard ownership");
  if (!owner) return std::unexpected(owner.error());
  auto timestamp = server_timestamp(**owner);
  if (!timestamp) return std::unexpected(timestamp.error());
  auto kept = clipboard_now(waits);
  if (!kept) return std::unexpected(kept.error());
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
  const bool nobody_owned = kept.empty();
  {
    std::unique_lock guard(handle.offer()->lock);
    std::swap(handle.offer()->entries, kept);
  }
  kept.clear();  // the transcript's entries

  const ClipboardOwner& owner = *handle.owner();
  auto current = current_clipboard_owner(owner, "could not query the X11 clipboard before restoration",
                                         "could not verify the X11 clipboard before restoration");
  if (!current) return std::unexpected(current.error());
  if (handle.stopped()->load() || *current != owner.window) return {};  // someone copied since
  if (nobody_owned) return give_up_clipboard(handle);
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

std::expected<ManagerHandOff, base::Error> hand_clipboard_to_manager(std::chrono::nanoseconds limit) {
  std::shared_ptr<const ClipboardOwner> owner;
  std::vector<xcb_atom_t> targets;
  {
    std::lock_guard guard(kept_clipboard_owner().lock);
    const auto& handle = kept_clipboard_owner().handle;
    if (!handle || handle->stopped()->load()) return ManagerHandOff::not_owner;
    owner = handle->owner();
    std::shared_lock offer(handle->offer()->lock);
    for (const ClipboardEntry& entry : handle->offer()->entries) targets.push_back(entry.target);
  }
  auto current = current_clipboard_owner(*owner, "could not query the X11 clipboard before exit",
                                         "could not verify the X11 clipboard before exit");
  if (!current) return std::unexpected(current.error());
  if (*current != owner->window) return ManagerHandOff::not_owner;
  // The owner thread goes on serving while the manager copies the targets.
  return ask_manager_to_save(targets, limit);
}

}  // namespace talvo::platform
