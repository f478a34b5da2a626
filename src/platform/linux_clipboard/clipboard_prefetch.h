#pragma once
// The clipboard read ahead of a paste. The paste must keep every target the
// clipboard holds, and reading them (an image is megabytes, one transfer per
// target) is most of a paste's time; so they are read while the shortcut is
// held, and the paste takes that copy unless the clipboard got a new owner
// in between, in which case it reads again.

#include <optional>
#include <vector>

#include "platform/linux_clipboard/clipboard_entry.h"
#include "platform/linux_clipboard/snapshot_budget.h"

namespace talvo::platform {

// Starts reading the clipboard on a thread of its own. A read still under
// way from an earlier press is left to finish instead (it is already the
// nearer to this press); a finished one is replaced.
void prefetch_clipboard(SnapshotWaits waits = {});

// The read started at the press: none when there was none, it failed, or the
// clipboard changed owner since it began. A read still under way is waited
// for while its owner holds the clipboard; one whose owner has been replaced
// is left to end on its own. Taking it ends it.
std::optional<std::vector<ClipboardEntry>> take_prefetched_clipboard();

}  // namespace talvo::platform
