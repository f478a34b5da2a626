#include "platform/linux_clipboard/clipboard_prefetch.h"

#include <chrono>
#include <expected>
#include <future>
#include <mutex>
#include <utility>

#include "platform/linux_clipboard/clipboard_reader.h"
#include "platform/linux_clipboard/clipboard_service.h"

namespace talvo::platform {
namespace {

// What a finished read holds: its connection keeps watching CLIPBOARD for
// new owners until the paste asks.
struct Prefetched {
  ClipboardReader reader;
  std::vector<ClipboardEntry> entries;
};
using PrefetchResult = std::expected<Prefetched, base::Error>;

struct PrefetchSlot {
  std::mutex lock;
  std::optional<std::future<PrefetchResult>> pending;
};

PrefetchSlot& slot() {
  static PrefetchSlot s;
  return s;
}

PrefetchResult read_clipboard(SnapshotWaits waits) {
  auto reader = open_clipboard_reader();
  if (!reader) return std::unexpected(reader.error());
  reader->target_wait = waits.target;
  reader->snapshot_wait = waits.total;
  auto kept = snapshot_clipboard(*reader, kept_serving());
  if (!kept) return std::unexpected(kept.error());
  return Prefetched{.reader = std::move(*reader), .entries = std::move(*kept)};
}

bool under_way(const std::future<PrefetchResult>& f) {
  return f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

}  // namespace

void prefetch_clipboard(SnapshotWaits waits) {
  // Declared first, so that the replaced read (finished: dropping it does not
  // wait) is released after the lock.
  std::optional<std::future<PrefetchResult>> replaced;
  std::lock_guard guard(slot().lock);
  if (slot().pending && under_way(*slot().pending)) return;
  replaced = std::move(slot().pending);
  slot().pending = std::async(std::launch::async, read_clipboard, waits);
}

std::optional<std::vector<ClipboardEntry>> take_prefetched_clipboard() {
  std::optional<std::future<PrefetchResult>> taken;
  {
    std::lock_guard guard(slot().lock);
    taken = std::exchange(slot().pending, std::nullopt);
  }
  if (!taken || !taken->valid()) return std::nullopt;
  PrefetchResult read = taken->get();
  if (!read || !read->reader.snapshot_owner) return std::nullopt;
  const auto same = same_owner(read->reader, *read->reader.snapshot_owner);
  if (!same || !*same) return std::nullopt;
  return std::move(read->entries);
}

}  // namespace talvo::platform
