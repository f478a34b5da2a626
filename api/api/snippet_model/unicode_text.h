#pragma once
// The Unicode pieces that the transcript and snippet rules share: decoding that
// never drops a byte, the White_Space and alphanumeric classes, full
// lower-casing and word segmentation. Texts are arbitrary bytes from outside;
// a byte that is not part of well-formed UTF-8 stays in place as one opaque
// character, so every rule can copy it through unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "base/white_space.h"

namespace api::snippet_model {

// The value given to a byte that is not part of well-formed UTF-8. It belongs
// to no character class.
inline constexpr char32_t invalid_scalar = 0xFFFFFFFF;

// One character of a text and the bytes it came from.
struct Scalar {
  char32_t value = invalid_scalar;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The character that starts at `offset` (which must be inside `text`).
Scalar decode_at(std::string_view text, std::size_t offset);
// Every character of `text`, in order; their sizes add up to text.size().
std::vector<Scalar> decode_utf8(std::string_view text);
// The character that ends `text` (size 0 when `text` is empty).
Scalar last_scalar(std::string_view text);
// Appends the UTF-8 form of a character.
using base::append_utf8;

// The Unicode White_Space property.
using base::is_white_space;
// Unicode Alphabetic or a numeric general category (Nd, Nl, No).
bool is_alphanumeric(char32_t c);
bool has_alphanumeric(std::string_view text);
bool is_ascii_digit(char32_t c);

// Full Unicode lower-casing (root locale). Bytes that are not UTF-8 are kept.
std::string to_lower(std::string_view text);

// `text` split on White_Space and joined with single spaces; both ends trimmed.
std::string join_white_space_runs(std::string_view text);

// A word: a segment between Unicode word boundaries (UAX #29) that holds at
// least one alphanumeric character. Offsets are bytes.
struct WordSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::vector<WordSpan> find_words(std::string_view text);

}  // namespace api::snippet_model
