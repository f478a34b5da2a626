/*
 * Parses version text into numeric core parts and pre-release identifiers, and orders versions by
 * them. parse refuses malformed text, and the comparison relies on that: identifiers it sees have
 * no needless leading zeros. The original text is kept whole for display and takes no part in
 * ordering.
 */
#include "talvo_update/version.h"

#include <algorithm>

namespace talvo_update {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty parts are kept, so "1..2" gives "1", "", "2" and "1.2." ends in "". The callers' checks
// then refuse them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Numbers above 19 digits would overflow; no real version has them.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || s.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

// Numeric identifiers compare by length first, so "9" ranks below "10" without conversion and at
// any length. A numeric one ranks below one with letters; the rest compare by character code.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros after parse
    return a.compare(b) <=> 0;
  }
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  Version v;
  v.text_ = std::string(text);
  // Build metadata is cut before the dash is sought, so a dash in "1.2.0+a-b" starts no
  // pre-release.
  std::string_view rest = text.substr(0, text.find('+'));
  std::string_view pre;
  // Only the first dash separates: "1.0-a-b" has the single identifier "a-b".
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  for (auto part : split(rest, '.')) {
    auto n = number(part);
    if (!n || (part.size() > 1 && part[0] == '0')) return std::nullopt;
    v.core_.push_back(*n);
  }
  if (!pre.empty()) {
    for (auto part : split(pre, '.')) {
      if (!identifier(part) || (all_digits(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
      v.pre_.emplace_back(part);
    }
  }
  return v;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  const std::size_t n = std::max(core_.size(), other.core_.size());
  for (std::size_t i = 0; i < n; ++i) {
    // "1.2" and "1.2.0" are the same release.
    const std::uint64_t a = i < core_.size() ? core_[i] : 0;
    const std::uint64_t b = i < other.core_.size() ? other.core_[i] : 0;
    if (a != b) return a <=> b;
  }
  // The cores are equal here, so a version without a pre-release part wins: 1.5.0 ranks above
  // 1.5.0-nightly.1.
  if (pre_.empty() || other.pre_.empty()) {
    if (pre_.empty() && other.pre_.empty()) return std::strong_ordering::equal;
    return pre_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (std::size_t i = 0; i < std::min(pre_.size(), other.pre_.size()); ++i) {
    if (auto c = compare_identifier(pre_[i], other.pre_[i]); c != 0) return c;
  }
  // All shared identifiers match, so the longer list ranks higher: "alpha" is below "alpha.1".
  return pre_.size() <=> other.pre_.size();
}

}  // namespace talvo_update
