#include "kelp/pixels/source_images.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "base/file_uri.h"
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

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> source_path(std::string_view source) {
  if (source.empty()) return std::nullopt;
  const std::optional<std::string_view> scheme = scheme_of(source);
  if (!scheme) return std::string(source);
  return base::path_of_file_uri(source);  // none for any other scheme
}

std::expected<Pixels, std::string> decode_picture(std::span<const std::uint8_t> bytes) {
  auto decoded = pixels::decode(bytes, largest_image);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  Pixels picture;
  picture.set(decoded->width, decoded->height, std::move(decoded->pixels));
  return picture;
}

struct SourceImages::Decodes {
  struct Job {
    std::uint64_t id = 0;
    std::string source;
    std::string path;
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
  std::function<void()> waker;
  std::size_t threads = 0;  // decoding threads running
  std::uint64_t next_job = 1;
};

namespace {

using Decodes = SourceImages::Decodes;

Decodes::Answer answer(Decodes::Job job) {
  Decodes::Answer out{.job = job.id, .source = std::move(job.source), .picture = nullptr, .refusal = {}};
  const auto bytes = read_file(job.path);
  if (!bytes) {
    out.refusal = "the file could not be read";
    return out;
  }
  auto decoded = decode_picture(*bytes);
  if (!decoded) {
    out.refusal = std::move(decoded.error());
    return out;
  }
  out.picture = std::make_shared<const Pixels>(std::move(*decoded));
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
    Decodes::Answer ready = answer(std::move(job));
    std::function<void()> wake;
    {
      const std::lock_guard lock(d->mutex);
      d->answers.push_back(std::move(ready));
      wake = d->waker;
    }
    if (wake) wake();
  }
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
    bool start = false;
    {
      const std::lock_guard lock(decodes_->mutex);
      entry.job = decodes_->next_job++;
      decodes_->queue.push_back({.id = entry.job, .source = std::string(source), .path = std::move(*path)});
      if (decodes_->threads < decode_threads) {
        ++decodes_->threads;
        start = true;
      }
    }
    if (start) threads_.start([d = decodes_, cancel = threads_.cancel()] { decode_queued(d, cancel); });
  }
  loaded_.emplace(std::string(source), std::move(entry));
  return nullptr;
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
