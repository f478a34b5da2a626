#pragma once
// Reading UTF-8. Well-formed means what the Unicode standard allows: no
// overlong forms, no surrogates (U+D800 to U+DFFF), nothing above U+10FFFF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

struct Utf8Char {
  char32_t value = 0;
  std::size_t size = 0;  // in bytes, 1 to 4
};

// The well-formed character at the start of `text`; none when `text` is empty
// or starts with anything else.
std::optional<Utf8Char> decode_utf8_char(std::string_view text);

// The offset of the first byte that does not start a well-formed character;
// none when the whole text is well-formed.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 form of `c`, which must be a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

}  // namespace base

namespace base {

// `text` with every byte that does not start a well-formed character replaced
// by U+FFFD.
std::string lossy_utf8(std::string_view text);

}  // namespace base
