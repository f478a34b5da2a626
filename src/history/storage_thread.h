#pragma once
// The storage thread owns history.json: it reads it once at start, then writes
// every snapshot the store sends, one at a time and in order. A file it cannot
// trust is never overwritten during the run.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/channel.h"
#include "history/saved.h"
#include "history/storage_messages.h"

namespace talvo::history {

// Reads and checks the history file; the failure is the sentence for the user.
// With no path (no data folder) the failure is the no-folder sentence.
std::expected<Saved, std::string> load_history(const std::optional<std::filesystem::path>& history_path);

// Replaces the file whole (mode 0600): a failed write leaves the old file.
// The failure is the sentence for the user; the underlying error is not shown.
std::optional<std::string> write_history(const std::filesystem::path& history_path, const Saved& saved);

// The thread body: history.json in the data folder. Returns when every sender
// of `requests` is gone.
void run_storage_thread(base::Receiver<StorageRequest> requests, base::Sender<StoreEvent> events);

// The same, for a given history path (none: no data folder).
void run_storage_thread_at(std::optional<std::filesystem::path> history_path,
                           base::Receiver<StorageRequest> requests, base::Sender<StoreEvent> events);

}  // namespace talvo::history
