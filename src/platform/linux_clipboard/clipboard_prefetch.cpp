#include "platform/linux_clipboard/clipboard_prefetch.h"

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>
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

// One read ahead, shared by its thread and the paste. A paste that finds the
// clipboard with another owner than the read started from leaves the read to
// end on its own (an owner that went away mid-transfer is only given up at
// the transfer's limit) and reads afresh.
struct PrefetchRun {
  std::mutex lock;
  std::condition_variable finished;
  std::optional<PrefetchResult> result;
  std::optional<xcb_window_t> started_from;  // the owner when the read began
};

struct PrefetchSlot {
  std::mutex lock;
  std::shared_ptr<PrefetchRun> run;
};

PrefetchSlot& slot() {
  static PrefetchSlot s;
  return s;
}

PrefetchResult read_clipboard(PrefetchRun& run, SnapshotWaits waits) {
  auto reader = open_clipboard_reader();
  if (!reader) return std::unexpected(reader.error());
  reader->target_wait = waits.target;
  reader->snapshot_wait = waits.total;
  auto owner = clipboard_owner(*reader);
  if (!owner) return std::unexpected(owner.error());
  {
    std::lock_guard guard(run.lock);
    run.started_from = *owner;
  }
  auto kept = snapshot_clipboard(*reader, kept_serving());
  if (!kept) return std::unexpected(kept.error());
  return Prefetched{.reader = std::move(*reader), .entries = std::move(*kept)};
}

bool under_way(PrefetchRun& run) {
  std::lock_guard guard(run.lock);
  return !run.result;
}

// While the read is under way: whether its owner still holds the clipboard,
// so that waiting for it is no slower than reading again.
bool worth_waiting(PrefetchRun& run) {
  std::optional<xcb_window_t> started;
  {
    std::lock_guard guard(run.lock);
    if (run.result) return true;
    started = run.started_from;
  }
  // Not yet at the owner: the read has only just begun, as a new one would.
  if (!started) return true;
  auto reader = open_clipboard_reader();
  if (!reader) return false;
  const auto now = clipboard_owner(*reader);
  return now && *now == *started;
}

}  // namespace

void prefetch_clipboard(SnapshotWaits waits) {
  std::lock_guard guard(slot().lock);
  if (slot().run && under_way(*slot().run)) return;
  auto run = std::make_shared<PrefetchRun>();
  slot().run = run;
  std::thread([run, waits] {
    PrefetchResult read = read_clipboard(*run, waits);
    std::lock_guard done(run->lock);
    run->result = std::move(read);
    run->finished.notify_all();
  }).detach();
}

std::optional<std::vector<ClipboardEntry>> take_prefetched_clipboard() {
  std::shared_ptr<PrefetchRun> run;
  {
    std::lock_guard guard(slot().lock);
    run = std::exchange(slot().run, nullptr);
  }
  if (!run || !worth_waiting(*run)) return std::nullopt;
  std::unique_lock guard(run->lock);
  run->finished.wait(guard, [&] { return run->result.has_value(); });
  PrefetchResult read = std::move(*run->result);
  guard.unlock();
  if (!read || !read->reader.snapshot_owner) return std::nullopt;
  const auto same = same_owner(read->reader, *read->reader.snapshot_owner);
  if (!same || !*same) return std::nullopt;
  return std::move(read->entries);
}

}  // namespace talvo::platform
