#pragma once
// The failure of a JSON read: which rule failed and where.

#include <cstddef>
#include <string>
#include <string_view>

namespace json {

enum class ReadErrorKind {
  syntax,
  end_of_input,
  trailing_characters,
  too_deep,
  wrong_type,
  out_of_range,
  missing_key,
  duplicate_key,
  unknown_key,
  unknown_variant,
  wrong_length,
};

struct ReadError {
  ReadErrorKind kind;
  std::string detail;   // what failed, e.g. "duplicate field `theme`"
  std::size_t offset;   // byte offset in the text
  std::size_t line;     // 1-based
  std::size_t column;   // 1-based, in bytes

  // "duplicate field `theme` at line 1 column 35"
  std::string message() const;
};

// Line and column of a byte offset, both counted from 1.
ReadError make_read_error(std::string_view text, std::size_t offset, ReadErrorKind kind,
                          std::string detail);

}  // namespace json
