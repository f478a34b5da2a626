#pragma once
// One X11 paste's clipboard hand-off: keep every target of the current
// clipboard, offer the transcript from our own owner, then serve the kept
// targets again.

#include <chrono>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/linux_clipboard/clipboard_entry.h"
#include "platform/linux_clipboard/clipboard_manager.h"
#include "platform/linux_clipboard/clipboard_owner.h"
#include "platform/linux_clipboard/clipboard_reader.h"
#include "platform/linux_clipboard/snapshot_budget.h"

namespace talvo::platform {

class ClipboardSnapshot {
 public:
  ClipboardSnapshot(std::vector<ClipboardEntry> entries, std::optional<OwnerHandle> owner)
      : entries_(std::move(entries)), owner_(std::move(owner)) {}

  // The targets kept from the previous owner; none once restored.
  const std::optional<std::vector<ClipboardEntry>>& entries() const { return entries_; }
  const std::optional<OwnerHandle>& owner() const { return owner_; }

  // Serves the kept targets in place of the transcript; the owner is kept
  // alive while it still holds CLIPBOARD. A clipboard that nobody owned before
  // the paste is given up instead, so that it has no owner again.
  std::expected<void, base::Error> restore();

 private:
  std::optional<std::vector<ClipboardEntry>> entries_;
  std::optional<OwnerHandle> owner_;
};

// Takes CLIPBOARD with `text` after keeping what it held; fails before touching
// the clipboard when any target it reads can't be kept exactly. `waits` bound
// each target's transfer from the earlier owner and the whole snapshot, which
// past its budget keeps what it has read (see snapshot_clipboard).
std::expected<ClipboardSnapshot, base::Error> x11_clipboard_service(std::string_view text, SnapshotWaits waits = {});

// The clipboard this program serves since an earlier paste restored it: read
// as it is, without a transfer; none when it serves none.
std::optional<OwnServing> kept_serving();

// Drops the owner that serves a restored clipboard (for a clean shutdown).
void release_kept_clipboard_owner();

// At exit: while this program serves the restored clipboard, asks a running
// clipboard manager to keep it, waiting for the answer at most `limit`.
std::expected<ManagerHandOff, base::Error> hand_clipboard_to_manager(
    std::chrono::nanoseconds limit = kManagerWait);

}  // namespace talvo::platform
