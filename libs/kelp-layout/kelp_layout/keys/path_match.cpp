#include "kelp_layout/keys/path_match.h"

namespace kelp_layout {
namespace {

// Segments of a path from the last to the first; an empty path is one empty segment.
class ReverseSegments {
 public:
  explicit ReverseSegments(std::string_view s) : rest_(s) {}
  std::optional<std::string_view> next() {
    if (done_) return std::nullopt;
    const std::size_t slash = rest_.rfind('/');
    if (slash == std::string_view::npos) {
      done_ = true;
      return rest_;
    }
    const std::string_view segment = rest_.substr(slash + 1);
    rest_ = rest_.substr(0, slash);
    return segment;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

bool is_wrapper_segment(std::string_view s) { return !s.empty() && s.front() == '#'; }

// `s` without its final "/" and `tail`, when it is longer than the tail and ends with
// "/" and the tail.
std::optional<std::string_view> prefix_before(std::string_view s, std::string_view tail) {
  if (s.size() <= tail.size() || !s.ends_with(tail) || s[s.size() - tail.size() - 1] != '/') return std::nullopt;
  return s.substr(0, s.size() - tail.size() - 1);
}

// Every segment of `query`, from the end, equals the next segment of `path` from the
// end that is not a "#" wrapper segment.
bool leading_segments_match(std::string_view query, std::string_view path) {
  ReverseSegments q(query), p(path);
  while (const std::optional<std::string_view> qs = q.next()) {
    std::optional<std::string_view> ps = p.next();
    while (ps && is_wrapper_segment(*ps)) ps = p.next();
    if (!ps || *ps != *qs) return false;
  }
  return true;
}

}  // namespace

bool path_matches_key(std::string_view query, std::string_view path, std::optional<std::string_view> own_key) {
  if (!own_key) return false;
  if (query == *own_key) return true;
  const std::optional<std::string_view> qp = prefix_before(query, *own_key);
  const std::optional<std::string_view> pp = prefix_before(path, *own_key);
  if (!qp || !pp) return false;
  return leading_segments_match(*qp, *pp);
}

bool path_matches_anchor(std::string_view query, std::string_view path, std::string_view anchor) {
  if (query == anchor) return true;
  const std::optional<std::string_view> qp = prefix_before(query, anchor);
  return qp && leading_segments_match(*qp, path);
}

namespace key_index {

bool ends_with_segment(std::string_view text, std::string_view needle) {
  // The part after some "/" is a suffix; it equals the needle exactly when the text ends
  // with "/" and the needle.
  return prefix_before(text, needle).has_value();
}

}  // namespace key_index

}  // namespace kelp_layout
