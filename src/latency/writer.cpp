#include "latency/writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/file_replacement.h"

namespace talvo::latency {
namespace {

constexpr std::size_t kMaxFile = 1048576;
constexpr std::int64_t kKeepPast = 604800000;   // seven days
constexpr std::int64_t kKeepFuture = 86400000;  // one day
constexpr std::size_t kMaxEntries = 1000;
constexpr std::size_t kBatch = 50;
constexpr auto kRetryAfter = std::chrono::seconds(30);

base::Error system_error(int code) { return base::Error(std::error_code(code, std::generic_category()).message()); }

// At most `limit` bytes of the open file; an error when a read fails.
std::expected<std::string, base::Error> read_at_most(int fd, std::size_t limit) {
  std::string text(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    const ssize_t n = ::read(fd, text.data() + filled, limit - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error(errno));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  text.resize(filled);
  return text;
}

// The file's list, or nothing when there is no file; an error when something is
// there that does not read, including a file that cannot be opened: only a
// missing file may be replaced without a copy.
std::expected<std::optional<std::vector<Stored>>, base::Error> load(const std::filesystem::path& path) {
  // Non-blocking, so that a pipe in the file's place cannot stall the writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(system_error(errno));
  }
  auto text = read_at_most(fd, kMaxFile + 1);
  ::close(fd);
  if (!text) return std::unexpected(text.error());
  if (text->size() > kMaxFile) return std::unexpected(base::Error("metrics file limit"));
  auto list = read_stored_list(*text);
  if (!list) return std::unexpected(list.error());
  return std::optional(std::move(*list));
}

// Moves the file at `path` to the first free name of latency.json.corrupt,
// latency.json.corrupt.2, ...: a kept copy never replaces an earlier one.
bool keep_aside(const std::filesystem::path& path) {
  constexpr int kMaxCopies = 1000;
  for (int n = 1; n <= kMaxCopies; ++n) {
    auto aside = path;
    aside += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: look first. Only this
    // thread of the one running instance moves files here.
    std::error_code ec;
    if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    std::filesystem::rename(path, aside, ec);
    return !ec;
  }
  return false;
}

}  // namespace

WriterClocks WriterClocks::system() {
  return {[] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
          },
          [] { return MonoClock::now(); }};
}

std::expected<void, base::Error> write_latency_file(const std::optional<std::filesystem::path>& path,
                                                    const std::vector<Stored>& list) {
  if (!path) return std::unexpected(base::Error("no metrics folder"));
  std::error_code ec;
  if (path->has_parent_path()) {
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return std::unexpected(base::Error(ec.message()));
  }
  std::string text;
  write_stored_list(text, list);
  if (text.size() > kMaxFile) return std::unexpected(base::Error("metrics file limit"));
  return base::replace_file(*path, text, 0600);
}

LatencyWriter::LatencyWriter(std::optional<std::filesystem::path> path, WriterClocks clocks)
    : path_(std::move(path)), clocks_(std::move(clocks)) {}

void LatencyWriter::start() {
  bool exists = false;
  if (path_) {
    auto loaded = load(*path_);
    if (!loaded) {
      // A file we cannot read may still be worth a look: keep it aside,
      // untouched. When even that fails, never write over it: the samples
      // stay in memory only.
      if (!keep_aside(*path_)) path_.reset();
    } else if (*loaded) {
      exists = true;
      list_ = std::move(**loaded);
    }
  }
  std::erase_if(list_, [](const Stored& s) { return s.scope.size() != 64 || !s.sample.validate(); });
  retain();
  if (exists) save();
  next_upload_at_ = clocks_.monotonic();
}

void LatencyWriter::retain() {
  const std::int64_t now = clocks_.wall_ms();
  std::erase_if(list_, [now](const Stored& s) {
    return s.sample.recorded_at_ms < now - kKeepPast || s.sample.recorded_at_ms > now + kKeepFuture;
  });
  if (list_.size() > kMaxEntries) list_.erase(list_.begin(), list_.end() - kMaxEntries);
}

void LatencyWriter::save() {
  if (!write_latency_file(path_, list_)) std::fprintf(stderr, "Could not save local latency diagnostics.\n");
}

void LatencyWriter::handle(LatencyCommand command) {
  if (auto* store = std::get_if<StoreCommand>(&command)) {
    auto same = std::find_if(list_.begin(), list_.end(), [&](const Stored& s) {
      return s.scope == store->scope && s.sample.attempt_id == store->sample->attempt_id;
    });
    if (same != list_.end()) {
      same->sample = std::move(*store->sample);
      same->uploaded = false;
    } else {
      list_.push_back(Stored{std::move(store->scope), std::move(*store->sample), false});
    }
    retain();
    save();
  } else {
    auto& target = std::get<TargetCommand>(command);
    target_ = std::move(target.target);
    account_id_ = std::move(target.account_id);
    next_upload_at_ = clocks_.monotonic();
  }
}

void LatencyWriter::finish_round() {
  const std::size_t before = list_.size();
  retain();
  if (list_.size() != before) save();
  if (target_ && clocks_.monotonic() >= next_upload_at_) upload();
}

void LatencyWriter::upload() {
  std::vector<Sample> batch;
  for (const Stored& s : list_) {
    if (batch.size() == kBatch) break;
    if (s.scope == target_->scope && !s.uploaded) batch.push_back(s.sample);
  }
  if (batch.empty()) return;
  if (!target_->service->upload_latency(account_id_, batch)) {
    next_upload_at_ = clocks_.monotonic() + kRetryAfter;
    return;
  }
  for (Stored& s : list_) {
    if (s.scope != target_->scope) continue;
    if (std::any_of(batch.begin(), batch.end(), [&](const Sample& b) { return b.attempt_id == s.sample.attempt_id; })) {
      s.uploaded = true;
    }
  }
  save();
}

void run_latency_writer(base::Receiver<LatencyCommand> commands, LatencyWriter writer) {
  writer.start();
  while (true) {
    auto command = commands.recv_for(std::chrono::seconds(10));
    if (!command && command.error() == base::RecvError::closed) return;
    if (command) writer.handle(std::move(*command));
    writer.finish_round();
  }
}

}  // namespace talvo::latency
