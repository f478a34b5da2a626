/*
 * Compares and decodes bytes by fixed ASCII ranges, whatever the locale; the percent decoder
 * builds on the digit reader and passes on its refusal.
 */
#include "base/ascii.h"

#include <algorithm>

namespace base {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<char> percent_escape_at(std::string_view text, std::size_t at) {
  // The escape needs index at + 2, so "%4" at the end gives none, while "%2F" gives 2 * 16 + 15 =
  // 47.
  if (at + 2 >= text.size() || text[at] != '%') return std::nullopt;
  const std::optional<int> hi = hex_digit(text[at + 1]), lo = hex_digit(text[at + 2]);
  if (!hi || !lo) return std::nullopt;
  return static_cast<char>(*hi * 16 + *lo);
}

}  // namespace base
