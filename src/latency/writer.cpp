#include "latency/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/write_all.h"

namespace talvo::latency {
namespace {

constexpr std::size_t kMaxFile = 1048576;
constexpr std::int64_t kKeepPast = 604800000;   // seven days
constexpr std::int64_t kKeepFuture = 86400000;  // one day
constexpr std::size_t kMaxEntries = 1000;
constexpr std::size_t kBatch = 50;
constexpr auto kRetryAfter = std::chrono::seconds(30);

base::Error system_error(int code) { return base::Error(std::error_code(code, std::generic_category()).message()); }

std::expected<void, base::Error> write_all(int fd, std::string_view text) {
  if (const int code = base::write_all(fd, text); code != 0) return std::unexpected(system_error(code));
  return {};
}

// The file's list, or nothing when it is missing; an error when it does not read.
std::expected<std::optional<std::vector<Stored>>, base::Error> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::unexpected(base::Error("could not read the metrics file"));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFile) return std::unexpected(base::Error("metrics file limit"));
  auto list = read_stored_list(text);
  if (!list) return std::unexpected(list.error());
  return std::optional(std::move(*list));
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
  auto temporary = *path;
  temporary.replace_extension("json.tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(system_error(errno));
  auto written = write_all(fd, text);
  if (written && ::fsync(fd) != 0) written = std::unexpected(system_error(errno));
  if (::close(fd) != 0 && written) written = std::unexpected(system_error(errno));
  if (!written) return written;
  std::filesystem::rename(temporary, *path, ec);
  if (ec) return std::unexpected(base::Error(ec.message()));
  return {};
}

LatencyWriter::LatencyWriter(std::optional<std::filesystem::path> path, WriterClocks clocks)
    : path_(std::move(path)), clocks_(std::move(clocks)) {}

void LatencyWriter::start() {
  bool exists = false;
  if (path_) {
    auto loaded = load(*path_);
    if (!loaded) {
      // A file we cannot read may still be worth a look; keep it aside, untouched.
      auto aside = *path_;
      aside += ".corrupt";
      std::error_code ec;
      std::filesystem::rename(*path_, aside, ec);
      exists = ec.value() != 0;  // could not move it: overwrite rather than stop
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
