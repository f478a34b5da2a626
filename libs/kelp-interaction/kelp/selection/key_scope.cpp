/*
 * Compares element keys and text prefixes for the selection. same_scope splits each key after its
 * last keyed segment, then wants the index tails identical and the named segments of the scopes
 * equal.
 */
#include "kelp/selection/key_scope.h"

#include "kelp/selection/named_segments.h"

namespace kelp::selection::key_path {
namespace {

// A segment starting with '#' is an index; an empty one counts as keyed.
bool keyed(std::string_view segment) { return segment.empty() || segment.front() != '#'; }

struct Split {
  std::string_view scope, tail;
};

// The key up to its last keyed segment, and the index segments after it.
std::optional<Split> split(std::string_view key) {
  // Walks back from the end. "a/#1/b/#2" passes over "#2", stops at "b" and yields scope "a/#1/b"
  // with tail "/#2".
  for (std::size_t end = key.size(); end != 0;) {
    const std::size_t slash = key.rfind('/', end - 1);
    if (slash == std::string_view::npos) break;
    const std::string_view segment = key.substr(slash + 1, key.find('/', slash + 1) - slash - 1);
    if (keyed(segment)) {
      const std::size_t cut = slash + 1 + segment.size();
      return Split{key.substr(0, cut), key.substr(cut)};
    }
    end = slash;
  }
  // The loop never tests the first segment. If that is an index too, there is no scope, and
  // same_scope is false even for two identical keys.
  if (!key.empty() && key.front() == '#') return std::nullopt;
  const std::size_t cut = std::min(key.find('/'), key.size());
  return Split{key.substr(0, cut), key.substr(cut)};
}

bool boundary(std::string_view s, std::uint64_t n) {
  if (n > s.size()) return false;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so an offset pointing at one is inside
  // it.
  return n == s.size() || (static_cast<unsigned char>(s[n]) & 0xC0) != 0x80;
}

}  // namespace

bool has_segment(std::string_view path, std::optional<std::string_view> name) {
  if (!name) return true;
  for (std::size_t from = 0;;) {
    const std::size_t slash = path.find('/', from);
    if (path.substr(from, slash == std::string_view::npos ? slash : slash - from) == *name) return true;
    if (slash == std::string_view::npos) return false;
    from = slash + 1;
  }
}

bool same_scope(std::string_view a, std::string_view b) {
  const std::optional<Split> sa = split(a), sb = split(b);
  if (!sa || !sb || sa->tail != sb->tail) return false;
  return named_segments_equal(named_segments(sa->scope), named_segments(sb->scope));
}

bool starts_with_at_char(std::string_view a, std::string_view b, std::uint64_t n) {
  if (n == 0) return b.starts_with(a);
  return boundary(a, n) && boundary(b, n) && a.substr(0, n) == b.substr(0, n);
}

}  // namespace kelp::selection::key_path
