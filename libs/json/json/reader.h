#pragma once
// A pull reader over one JSON text. Records read themselves member by member
// through it, so nothing is built that the record does not keep. Every failure
// is a base::Error carrying a json::ReadError with the rule and the position.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/plain_run.h"
#include "json/read_error.h"
#include "json/same_bytes.h"

namespace json {

template <class T>
using Result = std::expected<T, base::Error>;

enum class Type { null, boolean, number, string, array, object, end, invalid };

class Reader {
 public:
  // Each array or object that is read lowers the budget by one; reaching 0 fails,
  // so values nest at most 127 deep counting the outermost one.
  static constexpr int kDepthBudget = 128;

  explicit Reader(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  std::size_t position() const { return pos_; }

  // The JSON type of the next value (white space skipped). Inline: every read starts with it.
  Type peek_type() {
    skip_ws();
    if (pos_ >= text_.size()) return Type::end;
    const char c = text_[pos_];
    switch (c) {
      case 'n': return Type::null;
      case 't':
      case 'f': return Type::boolean;
      case '"': return Type::string;
      case '[': return Type::array;
      case '{': return Type::object;
      default: return (c == '-' || (c >= '0' && c <= '9')) ? Type::number : Type::invalid;
    }
  }
  // Consumes a null and answers true, or leaves anything else in place.
  bool consume_null();

  Result<bool> read_bool(std::string_view expected);
  // An integer from 0 to `max`: no fraction, no exponent, no minus sign.
  Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
  Result<std::int64_t> read_signed(std::string_view expected);
  // Any number, rounded to the nearest float; null and non-numbers fail.
  Result<float> read_f32();
  Result<double> read_f64();
  Result<void> read_string(std::string& out, std::string_view expected = "a string");

  // Checks the next value is well-formed JSON and steps over it, at any depth.
  Result<void> skip_value();

  // Objects: begin_object, then next_key until it answers none (the closing brace).
  Result<void> begin_object(std::string_view expected);
  Result<std::optional<std::string_view>> next_key();
  // A short path to the next member name when it comes as this program writes
  // it, without white space or escapes (`,"name":` or `"name":`): the name,
  // with the colon consumed. None, with nothing consumed, for anything else,
  // which next_key then reads by the full rules.
  std::optional<std::string_view> compact_key() {
    const char* data = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    if (!first_) {
      if (at >= size || data[at] != ',') return std::nullopt;
      ++at;
    }
    if (at >= size || data[at] != '"') return std::nullopt;
    const std::size_t end = detail::plain_run_end(data, at + 1, size);
    if (end + 1 >= size || data[end] != '"' || data[end + 1] != ':') return std::nullopt;
    pos_ = end + 2;
    first_ = false;
    return std::string_view(data + at + 1, end - at - 1);
  }
  // True, with the name and colon consumed, when the next member is `name` as
  // this program writes it (`,"name":` or `"name":`). Records are written in
  // declared order, so checking the expected name costs less than scanning the
  // name and searching for it. `name` holds no quote or backslash, so its bytes
  // in the text are its decoded form.
  bool take_key(std::string_view name) {
    const char* data = text_.data();
    const std::size_t size = text_.size();
    std::size_t at = pos_;
    if (!first_) {
      if (at >= size || data[at] != ',') return false;
      ++at;
    }
    const std::size_t n = name.size();
    if (size - at < n + 3 || data[at] != '"' || data[at + n + 1] != '"' || data[at + n + 2] != ':') return false;
    if (!detail::same_bytes(data + at + 1, name.data(), n)) return false;
    pos_ = at + n + 3;
    first_ = false;
    return true;
  }
  // Arrays: begin_array, then next_element until it answers false (the closing bracket).
  Result<void> begin_array(std::string_view expected);
  Result<bool> next_element();

  // Only white space may follow the value.
  Result<void> finish();

  base::Error fail(ReadErrorKind kind, std::string detail) const { return fail_at(pos_, kind, std::move(detail)); }
  base::Error fail_at(std::size_t offset, ReadErrorKind kind, std::string detail) const;
  // "invalid type: string \"1\", expected u32" for the value at the position.
  base::Error wrong_type(std::string_view expected);

 private:
  struct Number {
    std::string_view text;
    bool negative = false;
    bool integral = true;  // neither fraction nor exponent
  };

  void skip_ws() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }
  // A non-negative integer of at most `max` in its plain form (digits only, no
  // leading zero, nothing number-like after it), consumed; none, with nothing
  // consumed, for anything else.
  std::optional<std::uint64_t> plain_integer(std::uint64_t max);
  Result<void> expect_literal(std::string_view word);
  Result<Number> scan_number();
  Result<void> scan_string(std::string* out);  // out may be null: validate only
  Result<void> scan_string_rest(std::string* out);  // from inside the string, after its opening quote
  Result<void> enter();  // steps into the array or object at the position
  void leave() { ++depth_; first_ = false; }
  std::string describe_next();

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = kDepthBudget;
  bool first_ = false;
  std::string key_;      // scratch for member names with escapes
  std::string decoded_;  // scratch for string values with escapes
};

// Reads a whole text with `read` and requires that only white space follows.
template <class F>
auto read_document(std::string_view text, F&& read) -> decltype(read(std::declval<Reader&>())) {
  Reader reader(text);
  auto value = read(reader);
  if (!value) return value;
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  return value;
}

}  // namespace json
