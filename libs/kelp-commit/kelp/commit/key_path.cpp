#include "kelp/commit/key_path.h"

#include <cstdint>
#include <cstring>

namespace kelp::commit::key_path {
namespace {

// Copies a run of `n` bytes eight at a time, the last word overlapping the one before
// it (shorter runs in two overlapping halves): a segment is a few bytes, and the call
// of memcpy for it cost more than the copy. Long runs take the call.
void copy_segment(char* to, const char* from, std::size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
    return;
  }
  const auto copy_word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, from + at, sizeof w);
    std::memcpy(to + at, &w, sizeof w);
  };
  const auto copy_half = [&](std::size_t at) {
    std::uint32_t w;
    std::memcpy(&w, from + at, sizeof w);
    std::memcpy(to + at, &w, sizeof w);
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) copy_word(i);
    copy_word(n - 8);
  } else if (n >= 4) {
    copy_half(0);
    copy_half(n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace

void push(std::string& path, const std::optional<std::string>& key, std::uint64_t sibling_index) {
  push(path, Segment(key, sibling_index).view());
}

void push(std::string& path, std::string_view segment) {
  // The separator and the segment are appended in one write: every node pushes one, and
  // separate appends of separator, sign and digits cost more than writing them.
  const std::size_t at = path.size();
  const std::size_t separator = at == 0 ? 0 : 1;
  const std::size_t length = at + separator + segment.size();
  path.resize_and_overwrite(length, [&](char* buffer, std::size_t) {
    if (separator != 0) buffer[at] = '/';
    copy_segment(buffer + at + separator, segment.data(), segment.size());
    return length;
  });
}

std::string join(std::string_view parent, const std::optional<std::string>& key, std::uint64_t sibling_index) {
  std::string path(parent);
  push(path, key, sibling_index);
  return path;
}

bool is_self_or_below(std::string_view path, std::string_view ancestor) {
  return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

}  // namespace kelp::commit::key_path
