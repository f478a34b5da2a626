/*
 * Loads the saved history, then handles the store's requests in a loop until their channel closes.
 * The thread first sends Loaded or LoadFailed, and only then takes requests, so that event comes
 * before any Written. Each Save is answered by a Written with the same seq, and each Flush by a
 * reply on its own channel. Reading, checking and writing happen on this one thread, one after
 * another, so they need no lock.
 */
#include "history/storage_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include "api/snippet_model/validate.h"
#include "base/file_replacement.h"
#include "history/local_time.h"
#include "base/data_dir.h"

namespace talvo::history {
namespace {

constexpr const char* kNoFolder = "Could not find the history folder. Changes are in memory only.";
constexpr const char* kUnreadableFile = "Could not read history. Changes are in memory only.";
constexpr const char* kUnparsable = "Saved history is unreadable. The file was kept. Changes are in memory only.";
constexpr const char* kBadShortcut = "Saved shortcut is invalid. The file was kept.";
constexpr const char* kBadVersion =
    "Saved history has an unsupported version. The file was kept. Changes are in memory only.";
constexpr const char* kBadDate = "Saved history has an invalid date. The file was kept. Changes are in memory only.";
constexpr const char* kWriteFailed = "Could not save local data. New changes are in memory only.";

// `missing` is kept apart from `failed` because it means a first start, not an error.
enum class ReadOutcome { ok, missing, failed };

// Appends the bytes to `out`, which may hold part of the file when the result is `failed`.
ReadOutcome read_file(const std::filesystem::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; trying again loses nothing.
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadOutcome::failed;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::ok;
}

}  // namespace

// Problems are handled in two ways: a bad volume level or snippet cache is repaired in memory,
// while a bad shortcut, version or date refuses the whole file.
std::expected<Saved, std::string> load_history(const std::optional<std::filesystem::path>& history_path) {
  if (!history_path) return std::unexpected(kNoFolder);
  std::string text;
  switch (read_file(*history_path, text)) {
    case ReadOutcome::missing: return Saved::new_installation();
    case ReadOutcome::failed: return std::unexpected(kUnreadableFile);
    case ReadOutcome::ok: break;
  }
  auto parsed = Saved::from_json(text);
  if (!parsed) return std::unexpected(kUnparsable);
  Saved saved = std::move(*parsed);
  if (!saved.shortcut.validate()) return std::unexpected(kBadShortcut);
  // Written as a negated range so that NaN, for which every comparison is false, also falls back
  // to 0.2.
  if (!(saved.lower_level >= 0.0f && saved.lower_level <= 1.0f)) saved.lower_level = 0.2f;
  // An account's cache with, say, revision -1 is emptied and set to revision 0; the other
  // accounts' caches and the rest of the record stay.
  for (auto& [scope, cache] : saved.snippet_cache) {
    if (cache.revision < 0 || !api::snippet_model::validate_snippets(cache.snippets)) {
      cache.snippets.clear();
      cache.revision = 0;
    }
  }
  // The parser accepts any version number, so 2 gets this far and is refused here.
  if (saved.version != 1) return std::unexpected(kBadVersion);
  // Each timestamp must convert to a local date; a single one that doesn't refuses the file.
  for (const HistoryEntry& entry : saved.entries) {
    if (!local_date_time(entry.timestamp_ms)) return std::unexpected(kBadDate);
  }
  // Newest first. The stable sort keeps entries with equal timestamps in their file order.
  std::stable_sort(saved.entries.begin(), saved.entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.timestamp_ms > b.timestamp_ms; });
  return saved;
}

std::optional<std::string> write_history(const std::filesystem::path& history_path, const Saved& saved) {
  const std::filesystem::path folder = history_path.parent_path();
  // A bare file name such as "history.json" has an empty parent path and is refused.
  if (folder.empty()) return kWriteFailed;  // history has no parent folder
  std::error_code ec;
  // With the error_code, failure is reported without an exception; a folder that already exists is
  // no error.
  std::filesystem::create_directories(folder, ec);
  if (ec) return kWriteFailed;
  if (!base::replace_file(history_path, saved.to_json(), 0600)) return kWriteFailed;
  return std::nullopt;
}

void run_storage_thread(base::Receiver<StorageRequest> requests, base::Sender<StoreEvent> events) {
  std::optional<std::filesystem::path> path;
  // Without a data folder the path stays empty, and the thread still runs to answer requests.
  if (auto dir = base::app_data_dir()) path = *dir / "history.json";
  run_storage_thread_at(std::move(path), std::move(requests), std::move(events));
}

void run_storage_thread_at(std::optional<std::filesystem::path> history_path,
                           base::Receiver<StorageRequest> requests, base::Sender<StoreEvent> events) {
  auto loaded = load_history(history_path);
  if (loaded) {
    events.send(Loaded{std::move(*loaded)});
  } else {
    events.send(LoadFailed{std::move(loaded.error())});
  }
  // Ends when recv returns nothing.
  while (auto request = requests.recv()) {
    if (auto* flush = std::get_if<Flush>(&*request)) {
      // Earlier saves are already handled at this point, because requests are taken one by one.
      // The reply doesn't tell whether they succeeded; their Written events do.
      flush->reply.send(std::monostate{});
      continue;
    }
    auto& save = std::get<Save>(*request);
    // With no path each save still gets its answer, a failure, so the store isn't left waiting for
    // that seq. With a path the snapshot is dereferenced, so a Save must carry one.
    std::optional<std::string> failure =
        history_path ? write_history(*history_path, *save.snapshot) : std::optional<std::string>(kWriteFailed);
    events.send(Written{save.seq, std::move(failure)});
  }
}

}  // namespace talvo::history
