#pragma once
// Key paths: the segments of a node's ancestors and its own, joined by "/".
// A keyed element contributes its key, an unkeyed one "#" and its index among
// its siblings (shared-list siblings counted first); the window root is
// "kelp-frame", without a leading "/".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kelp::commit::key_path {

// An element's own segment: its key, or "#" and its index among its siblings. It refers
// to the key it was made from, which must outlive it; the digits it holds itself, so it
// is neither copied nor moved.
class Segment {
 public:
  // Inline: every node of a flatten makes one.
  Segment(const std::optional<std::string>& key, std::uint64_t sibling_index) {
    if (key) {
      data_ = key->data();
      size_ = key->size();
      return;
    }
    // Written backwards from the buffer's end: the digits come out last first.
    char* const end = digits_ + sizeof digits_;
    char* start = end;
    do {
      *--start = static_cast<char>('0' + sibling_index % 10);
      sibling_index /= 10;
    } while (sibling_index != 0);
    *--start = '#';
    data_ = start;
    size_ = static_cast<std::size_t>(end - start);
  }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  std::string_view view() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  char digits_[24];
};

// Appends "/" (unless `path` is empty) and the element's segment.
void push(std::string& path, const std::optional<std::string>& key, std::uint64_t sibling_index);
void push(std::string& path, std::string_view segment);
// Whether `candidate` is the path `push` makes of `parent` and `segment`, without making it.
// Inline: the steady flatten asks it of every node without children.
inline bool is_pushed(std::string_view candidate, std::string_view parent, std::string_view segment) {
  const std::size_t separator = parent.empty() ? 0 : 1;
  if (candidate.size() != parent.size() + separator + segment.size()) return false;
  if (separator != 0 && candidate[parent.size()] != '/') return false;
  return base::same_bytes(candidate.data(), parent.data(), parent.size()) &&
         base::same_bytes(candidate.data() + parent.size() + separator, segment.data(), segment.size());
}
// `parent` with the segment appended, as a new string.
std::string join(std::string_view parent, const std::optional<std::string>& key, std::uint64_t sibling_index);

// Whether `path` is `ancestor` itself or continues it after a "/".
bool is_self_or_below(std::string_view path, std::string_view ancestor);

}  // namespace kelp::commit::key_path
