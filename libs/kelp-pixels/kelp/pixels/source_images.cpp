#include "kelp/pixels/source_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/file_uri.h"
#include "base/unique_fd.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/pixels/image_atlas.h"

namespace kelp::pixels {
namespace {

// A scheme is letters, digits, "+", "-" or "." after a first letter, ended by ":".
std::optional<std::string_view> scheme_of(std::string_view source) {
  const std::size_t colon = source.find(':');
  if (colon == std::string_view::npos || colon < 2) return std::nullopt;  // "C:" is no scheme either
  const auto ok = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  };
  for (std::size_t i = 0; i < colon; ++i) {
    if (!ok(source[i]) || (i == 0 && !std::isalpha(static_cast<unsigned char>(source[i])))) return std::nullopt;
  }
  return source.substr(0, colon);
}

std::string system_error(int error) { return std::generic_category().message(error); }

// The bytes of the regular file at `path`, read without waiting on anything but the
// file: it is opened without blocking (a FIFO with no writer, a device), the checks are
// made on the descriptor opened (so they and the read see the same file) and at most
// `largest_image_file` bytes are read.
std::expected<std::vector<std::uint8_t>, std::string> read_image_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected("the path holds a NUL");
  const base::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.open()) return std::unexpected(system_error(errno));
  struct stat facts {};
  if (::fstat(file.get(), &facts) != 0) return std::unexpected(system_error(errno));
  if (!S_ISREG(facts.st_mode)) return std::unexpected("not a regular file");
  const auto over = [](std::uint64_t size) {
    return std::to_string(size) + " bytes is over the " + std::to_string(largest_image_file) + " byte limit";
  };
  if (static_cast<std::uint64_t>(facts.st_size) > largest_image_file) return std::unexpected(over(facts.st_size));
  // One byte more than the size told, so that a file that grew since is seen to; files
  // whose size is not told (as in /proc) grow the buffer up to one byte past the limit.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(facts.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > largest_image_file) return std::unexpected(over(got));
      bytes.resize(std::min(largest_image_file + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_error(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::optional<std::string> source_path(std::string_view source) {
  if (source.empty()) return std::nullopt;
  const std::optional<std::string_view> scheme = scheme_of(source);
  if (!scheme) {
    if (source.find('\0') != std::string_view::npos) return std::nullopt;  // open() would stop at it
    return std::string(source);
  }
  return base::path_of_file_uri(source);  // none for any other scheme
}

DecodeLimits picture_limits(const std::atomic<bool>* cancel) {
  return {.max_side = largest_image,
          .max_pixels = largest_picture,
          .max_scans = most_jpeg_scans,
          .max_scan_pixels = most_jpeg_scan_pixels,
          .max_decoder_memory = largest_jpeg_buffers,
          .cancel = cancel};
}

std::expected<Pixels, std::string> decode_picture(std::span<const std::uint8_t> bytes,
                                                  const std::atomic<bool>* cancel) {
  auto decoded = pixels::decode(bytes, picture_limits(cancel));
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Pixels picture;
  picture.set(decoded->width, decoded->height, std::move(decoded->pixels));
  return picture;
}

struct SourceImages::Decodes {
  // A source to read and decode, or a picture to reduce.
  struct Job {
    std::uint64_t id = 0;
    std::string source;
    std::string path;
    std::optional<Pixels> picture;
    std::uint32_t level = 0;
  };
  struct Answer {
    std::uint64_t job = 0;
    std::string source;
    std::shared_ptr<const Pixels> picture;
    std::string refusal;
  };

  std::mutex mutex;
  std::deque<Job> queue;
  std::vector<Answer> answers;
  std::vector<Reduction> reductions;
  std::function<void()> waker;
  std::size_t threads = 0;  // decoding threads running
  std::uint64_t next_job = 1;
};

namespace {

using Decodes = SourceImages::Decodes;

// Any failure is a refusal, the element's placeholder: nothing read or decoded may stop
// the thread, let alone the program.
Decodes::Answer answer(Decodes::Job job, const std::atomic<bool>& cancel) {
  Decodes::Answer out{.job = job.id, .source = std::move(job.source), .picture = nullptr, .refusal = {}};
  try {
    const auto bytes = read_image_file(job.path);
    if (!bytes) {
      out.refusal = bytes.error();
      return out;
    }
    auto decoded = decode_picture(*bytes, &cancel);
    if (!decoded) {
      out.refusal = std::move(decoded.error());
      return out;
    }
    out.picture = std::make_shared<const Pixels>(std::move(*decoded));
  } catch (const std::exception& e) {
    out.refusal = e.what();
  }
  return out;
}

// One decoding thread: answers queued sources until none is left or the owner goes.
void decode_queued(const std::shared_ptr<Decodes>& d, const std::shared_ptr<std::atomic<bool>>& cancel) {
  for (;;) {
    Decodes::Job job;
    {
      const std::lock_guard lock(d->mutex);
      if (d->queue.empty() || cancel->load()) {
        --d->threads;
        return;
      }
      job = std::move(d->queue.front());
      d->queue.pop_front();
    }
    std::function<void()> wake;
    if (job.picture) {
      Reduction made{.picture = job.picture->id(), .level = job.level, .version = 0, .pixels = {}};
      try {
        made = reduce(*job.picture, job.level);
      } catch (const std::exception&) {
        // Nothing to keep: the picture is drawn from another level, or not at all.
      }
      const std::lock_guard lock(d->mutex);
      d->reductions.push_back(std::move(made));
      wake = d->waker;
    } else {
      Decodes::Answer ready = answer(std::move(job), *cancel);
      const std::lock_guard lock(d->mutex);
      d->answers.push_back(std::move(ready));
      wake = d->waker;
    }
    if (wake) wake();
  }
}

// Queues `job` (first: before those queued), starting a thread when fewer run than may:
// the job's id.
std::uint64_t queue(const std::shared_ptr<Decodes>& d, base::OwnedThreads& threads, Decodes::Job job, bool first) {
  bool start = false;
  std::uint64_t id = 0;
  {
    const std::lock_guard lock(d->mutex);
    id = job.id = d->next_job++;
    if (first) {
      d->queue.push_front(std::move(job));
    } else {
      d->queue.push_back(std::move(job));
    }
    if (d->threads < decode_threads) {
      ++d->threads;
      start = true;
    }
  }
  if (start) threads.start([d, cancel = threads.cancel()] { decode_queued(d, cancel); });
  return id;
}

}  // namespace

SourceImages::SourceImages() : decodes_(std::make_shared<Decodes>()) {}

SourceImages::~SourceImages() {
  {
    const std::lock_guard lock(decodes_->mutex);
    decodes_->queue.clear();
    decodes_->waker = nullptr;
  }
  threads_.stop();
}

std::shared_ptr<const Pixels> SourceImages::load(std::string_view source) {
  auto it = loaded_.find(std::string(source));
  if (it != loaded_.end()) {
    it->second.used = true;
    return it->second.picture;
  }
  Loaded entry;
  std::optional<std::string> path = source_path(source);
  if (!path) {
    entry.refusal = "the source names no local file";
  } else {
    entry.job = queue(decodes_, threads_,
                      {.id = 0, .source = std::string(source), .path = std::move(*path), .picture = std::nullopt, .level = 0},
                      false);
  }
  loaded_.emplace(std::string(source), std::move(entry));
  return nullptr;
}

void SourceImages::reduce(const Pixels& picture, std::uint32_t level) {
  // Before the decodes still queued: the picture is on the screen already.
  queue(decodes_, threads_, {.id = 0, .source = {}, .path = {}, .picture = picture, .level = level}, true);
  ++reducing_;
}

std::vector<Reduction> SourceImages::take_reductions() {
  std::vector<Reduction> made;
  {
    const std::lock_guard lock(decodes_->mutex);
    made.swap(decodes_->reductions);
  }
  reducing_ -= std::min(reducing_, made.size());
  return made;
}

void SourceImages::wake_with(std::function<void()> waker) {
  const std::lock_guard lock(decodes_->mutex);
  decodes_->waker = std::move(waker);
}

bool SourceImages::take_answers() {
  std::vector<Decodes::Answer> answers;
  {
    const std::lock_guard lock(decodes_->mutex);
    answers.swap(decodes_->answers);
  }
  bool pictures = false;
  for (Decodes::Answer& a : answers) {
    const auto it = loaded_.find(a.source);
    if (it == loaded_.end() || it->second.job != a.job) continue;  // forgotten, or asked for again since
    Loaded& entry = it->second;
    entry.job = 0;
    entry.picture = std::move(a.picture);
    entry.refusal = std::move(a.refusal);
    pictures = pictures || entry.picture != nullptr;
  }
  return pictures;
}

void SourceImages::end_frame() {
  std::vector<std::uint64_t> dropped;
  std::erase_if(loaded_, [&](const auto& kv) {
    if (kv.second.used) return false;
    if (kv.second.job != 0) dropped.push_back(kv.second.job);
    return true;
  });
  for (auto& [source, entry] : loaded_) entry.used = false;
  if (dropped.empty()) return;
  const std::lock_guard lock(decodes_->mutex);
  std::erase_if(decodes_->queue, [&](const Decodes::Job& job) { return std::ranges::find(dropped, job.id) != dropped.end(); });
}

std::size_t SourceImages::waiting() const {
  return static_cast<std::size_t>(std::ranges::count_if(loaded_, [](const auto& kv) { return kv.second.job != 0; }));
}

std::optional<std::string> SourceImages::refusal(std::string_view source) const {
  const auto it = loaded_.find(std::string(source));
  if (it == loaded_.end() || it->second.job != 0 || it->second.picture) return std::nullopt;
  return it->second.refusal;
}

}  // namespace kelp::pixels
