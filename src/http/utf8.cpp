/*
 * Validates UTF-8 and trims Unicode white space from it. Both functions share one decoder that
 * does no checking itself, so validation tests lengths and continuation bytes before calling it,
 * and trimming must be given text that is already valid.
 */
#include "http/utf8.h"

#include <cstdint>

namespace talvo::http {
namespace {

// Decodes one code point at `i` of valid UTF-8 and advances `i`.
std::uint32_t decode(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // The mask strips the length bits from the lead byte; each further byte adds six bits. C3 A4
  // gives (3 << 6) | 0x24 = 0xE4.
  std::uint32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t min;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, min = 0x10000;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    std::size_t j = i;
    std::uint32_t cp = decode(s, j);
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. The other tests
    // refuse F4 90 80 80 (0x110000) and surrogates such as ED A0 80 (0xD800).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i = j;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t j = start;
    if (!is_white_space(decode(s, j))) break;
    start = j;
  }
  std::size_t end = start;
  // Marks the end of the last character that is not a space, so inner spaces survive. Text of
  // spaces only leaves it at start and yields an empty view.
  std::size_t keep = start;
  while (end < s.size()) {
    std::size_t j = end;
    bool space = is_white_space(decode(s, j));
    end = j;
    if (!space) keep = end;
  }
  return s.substr(start, keep - start);
}

}  // namespace talvo::http
