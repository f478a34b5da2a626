#include "base/white_space.h"

#include <utility>

#include "base/utf8.h"

namespace base {
namespace {

// The character at the start of `text` (which is not empty) is white space;
// its size in bytes either way.
std::pair<bool, std::size_t> white_space_at(std::string_view text) {
  const auto c = decode_utf8_char(text);
  if (!c) return {false, 1};
  return {is_white_space(c->value), c->size};
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const auto [space, size] = white_space_at(text.substr(start));
    if (!space) break;
    start += size;
  }
  std::size_t end = start;  // just past the last character that is not white space
  for (std::size_t at = start; at < text.size();) {
    const auto [space, size] = white_space_at(text.substr(at));
    at += size;
    if (!space) end = at;
  }
  return text.substr(start, end - start);
}

}  // namespace base
