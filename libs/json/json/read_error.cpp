/*
 * Turns a byte offset into a line and column by looking at the newlines before it, and joins them
 * to the failure text.
 */
#include "json/read_error.h"

#include <algorithm>

namespace json {

std::string ReadError::message() const {
  return detail + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

ReadError make_read_error(std::string_view text, std::size_t offset, ReadErrorKind kind,
                          std::string detail) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  // Offset 0 gives column 1; with a newline at 4, offset 5 gives 5 - 4 = 1.
  const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return ReadError{kind, std::move(detail), offset, line, column};
}

}  // namespace json
