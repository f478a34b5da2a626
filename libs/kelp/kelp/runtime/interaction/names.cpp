/*
 * Shortens element key paths into names that stay the same across equivalent controls, and interns
 * them. control_name walks a path twice, first to count the named segments and then to write the
 * last few through write_segment. The interner builds each name in one scratch string and looks it
 * up by hash, copying the text when the hash is new. Names share ownership of their text, so they
 * can outlive the interner.
 */
#include "kelp/runtime/interaction/names.h"

#include <functional>
#include <vector>

#include "base/utf8.h"
#include "base/white_space.h"

namespace kelp::runtime::interaction::names {
namespace {

constexpr std::size_t kSegmentLimit = 32;

bool named(std::string_view segment) { return !segment.empty() && segment.front() != '#'; }

bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool has_white_space(std::string_view segment) {
  std::size_t i = 0;
  while (i < segment.size()) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(segment.substr(i));
    if (!c) {
      ++i;  // a stray byte is no blank
      continue;
    }
    if (base::is_white_space(c->value)) return true;
    i += c->size;
  }
  return false;
}

void star(std::string& out) {
  if (out.empty() || out.back() != '*') out.push_back('*');
}

// Writes one sanitised segment; `out` may already hold earlier segments,
// whose trailing "*" counts as the output's last character.
void write_segment(std::string_view segment, std::string& out) {
  // The length limit applies to this segment's own bytes, so its start in the shared output is
  // remembered.
  const std::size_t begin = out.size();
  if (has_white_space(segment)) {
    out.push_back('~');
    return;
  }
  std::size_t i = 0;
  while (i < segment.size()) {
    const char c = segment[i];
    if (ascii_alnum(c)) {
      std::size_t end = i;
      bool digit = false;
      while (end < segment.size() && ascii_alnum(segment[end])) digit |= ascii_digit(segment[end++]);
      const std::string_view run = segment.substr(i, end - i);
      // "row17" has 5 bytes and becomes "row*", while "a1b2c3d4" has 8 and becomes a single "*".
      if (digit && run.size() >= 8) {
        star(out);
      } else {
        for (const char r : run) {
          if (ascii_digit(r)) {
            star(out);
          } else {
            out.push_back(r);
          }
        }
      }
      i = end;
    } else {
      const bool kept = c == '-' || c == '.' || c == ':' || c == '_';
      out.push_back(kept ? c : '_');
      // A multi-byte character is skipped whole and leaves one "_". An undecodable byte advances
      // by one, so the loop still ends.
      const std::optional<base::Utf8Char> whole = base::decode_utf8_char(segment.substr(i));
      i += whole ? whole->size : 1;
    }
    // A long run of letters can overshoot the limit in one step, so the excess is cut off here.
    if (out.size() - begin > kSegmentLimit) {
      out.resize(begin + kSegmentLimit);
      return;
    }
  }
}

}  // namespace

void control_name(std::string_view path, std::size_t keep, std::string& out) {
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    if (named(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start))) ++count;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // For "app/panel/#4/note" with `keep` 2, the count is 3 and one segment is skipped, leaving
  // "panel/note".
  std::size_t skip = count > keep ? count - keep : 0;
  bool first = true;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (named(segment)) {
      if (skip > 0) {
        --skip;
      } else {
        if (!first) out.push_back('/');
        first = false;
        write_segment(segment, out);
      }
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
}

std::uint64_t name_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

Name NameInterner::intern(std::string_view text) {
  const std::uint64_t hash = name_hash(text);
  // On a known hash nothing is inserted and the first text stored under it is returned.
  auto [it, added] = names_.try_emplace(hash);
  if (added) it->second = std::make_shared<const std::string>(text);
  return Name{.text = it->second, .hash = hash};
}

Name NameInterner::control_name_arc(std::optional<std::string_view> element_path,
                                    std::optional<std::string_view> modal_path) {
  scratch_.clear();
  if (element_path) control_name(*element_path, 3, scratch_);
  // Reached without a path, and also when no segment of the path is named.
  if (scratch_.empty()) scratch_ = "root";
  if (modal_path) {
    scratch_ += "+modal:";
    // The length before the modal's name tells whether control_name wrote anything.
    const std::size_t before = scratch_.size();
    control_name(*modal_path, 1, scratch_);
    if (scratch_.size() == before) scratch_.push_back('*');
  }
  return intern(scratch_);
}

Name NameInterner::route_name(std::string_view path) {
  scratch_.clear();
  control_name(path, 4, scratch_);
  return intern(scratch_);
}

Name NameInterner::plain_name(std::string_view text) {
  scratch_.assign(text);
  return intern(scratch_);
}

}  // namespace kelp::runtime::interaction::names
