#pragma once
// Key paths compared by their named segments: the "#"-indexed segments of
// keyless wrappers are passed over, so list/#3/row and list/row compare equal.
// Every other piece between slashes counts, empty ones included: a path that
// begins or ends with "/" has an empty first or last segment.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace kelp::selection::key_path {

class NamedSegments {
 public:
  explicit NamedSegments(std::string_view path) : rest_(path) {}
  // The next named segment; none at the end.
  std::optional<std::string_view> next();

 private:
  std::optional<std::string_view> rest_;  // none once the last piece was taken
};

inline NamedSegments named_segments(std::string_view path) { return NamedSegments(path); }

// Equal when both give the same segments, byte for byte, and end together.
bool named_segments_equal(NamedSegments a, NamedSegments b);

}  // namespace kelp::selection::key_path
