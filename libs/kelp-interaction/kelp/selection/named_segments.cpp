/*
 * Walks a key path from left to right, one slash-separated piece per call, and compares two paths
 * by running two such walks in step.
 */
#include "kelp/selection/named_segments.h"

namespace kelp::selection::key_path {

std::optional<std::string_view> NamedSegments::next() {
  while (rest_) {
    const std::size_t slash = rest_->find('/');
    const std::string_view piece = rest_->substr(0, slash);
    if (slash == std::string_view::npos) {
      rest_.reset();
    } else {
      // A trailing slash leaves an empty rest here, not none, so "list/" still gives one more
      // segment, an empty one.
      rest_ = rest_->substr(slash + 1);
    }
    if (piece.empty() || piece.front() != '#') return piece;
  }
  return std::nullopt;
}

bool named_segments_equal(NamedSegments a, NamedSegments b) {
  for (;;) {
    const std::optional<std::string_view> x = a.next();
    const std::optional<std::string_view> y = b.next();
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace kelp::selection::key_path
