/*
 * Walks one JSON text with a single position, checking the grammar as it goes and handing over
 * each value when it is asked for. A read skips white space, takes the type from the first byte
 * and then scans the value; a type that does not fit goes to wrong_type, which checks the value
 * before naming it. Arrays and objects are entered through enter, which takes one from the depth
 * budget, while next_key and next_element use first_ to decide whether a comma is due and give the
 * depth back at the closing bracket. A failed read can leave the position inside the value, so
 * reading cannot simply go on from there.
 */
#include "json/reader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "base/ascii.h"
#include "base/utf8.h"
#include "json/plain_run.h"

namespace json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number written by eight ASCII digits, or none when any byte is not a
// digit. Each byte's high half must be 3 and its low half stay below 10 once 6
// is added; then pairs, fours and the eight are joined by multiplications.
std::optional<std::uint32_t> eight_digits(const char* p) {
  // The caller must have eight readable bytes at `p`; plain_integer checks that first. memcpy
  // allows any alignment.
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ULL;
  // '9' is 0x39 and becomes 0x3F, still with a high half of 3, while ':' is 0x3A and becomes 0x40,
  // which fails. A byte large enough to carry into its neighbour has already failed by its own
  // high half.
  if (((w & kHighHalves) | (((w + 0x0606060606060606ULL) & kHighHalves) >> 4)) != 0x3333333333333333ULL) {
    return std::nullopt;
  }
  // The joining below needs the first digit in the lowest byte. Elsewhere the caller falls back to
  // one digit at a time.
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  w -= 0x3030303030303030ULL;
  // Bytes 0, 2, 4 and 6 now each hold a pair: for "12345678" these are 12, 34, 56 and 78. The
  // bytes between hold leftovers of at most 99, so nothing carries, and the masks below drop them.
  w = w * 10 + (w >> 8);
  // Each product gathers its part in the upper 32 bits: 12 * 1000000 + 56 * 100 from the first and
  // 34 * 10000 + 78 from the second, together 12345678. The low halves add up to at most 9999 and
  // cannot carry into the result.
  w = (((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
      32;
  return static_cast<std::uint32_t>(w);
}

}  // namespace

// Line and column are worked out here, from the offset alone, so the reading paths keep no line
// count.
base::Error Reader::fail_at(std::size_t offset, ReadErrorKind kind, std::string detail) const {
  return base::Error::of(make_read_error(text_, offset, kind, std::move(detail)));
}

// The type comes from the first letter alone, so the whole word is compared before anything is
// consumed. A misspelt `nul` stays in place for the next read to report; only the white space
// before it is gone.
bool Reader::consume_null() {
  if (peek_type() != Type::null) return false;
  if (text_.substr(pos_, 4) != "null") return false;
  pos_ += 4;
  return true;
}

Result<void> Reader::expect_literal(std::string_view word) {
  // Text that stops partway through the word is reported as ended: `tr` at the end fails as
  // end_of_input, while `tx` falls through to the syntax failure below.
  if (text_.size() - pos_ < word.size()) {
    if (text_.substr(pos_) == word.substr(0, text_.size() - pos_)) {
      return std::unexpected(fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing a value"));
    }
  }
  if (text_.substr(pos_, word.size()) != word) {
    return std::unexpected(fail(ReadErrorKind::syntax, "expected value"));
  }
  pos_ += word.size();
  return {};
}

Result<bool> Reader::read_bool(std::string_view expected) {
  const Type t = peek_type();
  if (t != Type::boolean) return std::unexpected(wrong_type(expected));
  // Only 't' and 'f' are classed as boolean, so one letter settles which word must follow.
  const bool value = text_[pos_] == 't';
  if (auto ok = expect_literal(value ? "true" : "false"); !ok) return std::unexpected(ok.error());
  return value;
}

// Checks the number against the JSON grammar without computing its value, and leaves the position
// just after it. On failure the position stays where the grammar broke, which is why callers keep
// their own start for failures about the whole number.
Result<Reader::Number> Reader::scan_number() {
  const std::size_t start = pos_;
  Number n;
  const std::size_t size = text_.size();
  auto eof = [&] { return fail_at(size, ReadErrorKind::end_of_input, "EOF while parsing a value"); };
  if (pos_ < size && text_[pos_] == '-') {
    n.negative = true;
    ++pos_;
  }
  if (pos_ >= size) return std::unexpected(eof());
  if (text_[pos_] == '0') {
    ++pos_;
    // A zero must stand alone before the fraction or exponent: `0.5` passes, and `01` fails at the
    // 1.
    if (pos_ < size && is_digit(text_[pos_])) {
      return std::unexpected(fail(ReadErrorKind::syntax, "invalid number"));
    }
  } else if (is_digit(text_[pos_])) {
    while (pos_ < size && is_digit(text_[pos_])) ++pos_;
  } else {
    return std::unexpected(fail(ReadErrorKind::syntax, "invalid number"));
  }
  if (pos_ < size && text_[pos_] == '.') {
    n.integral = false;
    ++pos_;
    if (pos_ >= size) return std::unexpected(eof());
    if (!is_digit(text_[pos_])) return std::unexpected(fail(ReadErrorKind::syntax, "invalid number"));
    while (pos_ < size && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    n.integral = false;
    ++pos_;
    if (pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= size) return std::unexpected(eof());
    if (!is_digit(text_[pos_])) return std::unexpected(fail(ReadErrorKind::syntax, "invalid number"));
    while (pos_ < size && is_digit(text_[pos_])) ++pos_;
  }
  // A view into the text, sign included; nothing is copied.
  n.text = text_.substr(start, pos_ - start);
  return n;
}

std::optional<std::uint64_t> Reader::plain_integer(std::uint64_t max) {
  // Up to 19 digits always fit; longer numbers, fractions, exponents, signs and
  // leading zeros take the full path, which also words every failure.
  constexpr std::size_t kSafeDigits = 19;
  const char* data = text_.data();
  const std::size_t size = text_.size();
  std::size_t at = pos_;
  std::uint64_t value = 0;
  // Eight digits at a time while they come (a timestamp has thirteen).
  while (size - at >= 8 && at - pos_ + 8 <= kSafeDigits) {
    // At most two blocks fit, since a third would reach 24 digits; up to three single digits then
    // complete the 19. A block with any other byte in it is left to the loop below.
    const auto eight = eight_digits(data + at);
    if (!eight) break;
    value = value * 100'000'000 + *eight;
    at += 8;
  }
  while (at < size && is_digit(data[at]) && at - pos_ < kSafeDigits) {
    value = value * 10 + static_cast<std::uint64_t>(data[at] - '0');
    ++at;
  }
  const std::size_t digits = at - pos_;
  // A lone `0` passes and `07` does not. A value above `max` also answers none, so that the full
  // path can word the range failure.
  if (digits == 0 || (data[pos_] == '0' && digits > 1) || value > max) return std::nullopt;
  // A digit here is a twentieth one, so `value` would hold only the front of the number. With
  // `12.5` the 12 must not be taken either, or the fraction would be left behind as stray text.
  if (at < size && (is_digit(data[at]) || data[at] == '.' || data[at] == 'e' || data[at] == 'E')) return std::nullopt;
  pos_ = at;
  return value;
}

// Tries the plain form first and scans again from the same position when that declines. Failures
// about the value point at its start, although the position is by then past the number.
Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view expected) {
  if (peek_type() != Type::number) return std::unexpected(wrong_type(expected));
  if (const auto plain = plain_integer(max)) return *plain;
  const std::size_t start = pos_;
  auto number = scan_number();
  if (!number) return std::unexpected(number.error());
  if (!number->integral) {
    return std::unexpected(fail_at(start, ReadErrorKind::wrong_type,
                                   "invalid type: floating point `" + std::string(number->text) +
                                       "`, expected " + std::string(expected)));
  }
  // from_chars takes no minus sign for an unsigned type, so it is cut off and judged separately
  // below.
  const std::string_view digits = number->negative ? number->text.substr(1) : number->text;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow from_chars leaves `value` at 0, which would pass the comparison with `max`, so its
  // error code has to be tested as well. With a `max` of 255, 300 parses but fails the comparison.
  const bool too_big = ec == std::errc::result_out_of_range || value > max;
  // `-0` is accepted and reads as 0; `-1` is out of range.
  if (too_big || (number->negative && value != 0)) {
    return std::unexpected(fail_at(start, ReadErrorKind::out_of_range,
                                   "invalid value: integer `" + std::string(number->text) +
                                       "`, expected " + std::string(expected)));
  }
  return value;
}

// The plain path covers 0 to 9223372036854775807. Negative numbers go through from_chars with
// their sign on, so -9223372036854775808 is still read, while 9223372036854775808 is out of range.
Result<std::int64_t> Reader::read_signed(std::string_view expected) {
  if (peek_type() != Type::number) return std::unexpected(wrong_type(expected));
  if (const auto plain = plain_integer(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(*plain);
  }
  const std::size_t start = pos_;
  auto number = scan_number();
  if (!number) return std::unexpected(number.error());
  if (!number->integral) {
    return std::unexpected(fail_at(start, ReadErrorKind::wrong_type,
                                   "invalid type: floating point `" + std::string(number->text) +
                                       "`, expected " + std::string(expected)));
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(number->text.data(), number->text.data() + number->text.size(), value);
  if (ec != std::errc()) {
    return std::unexpected(fail_at(start, ReadErrorKind::out_of_range,
                                   "invalid value: integer `" + std::string(number->text) +
                                       "`, expected " + std::string(expected)));
  }
  return value;
}

namespace {

// The decimal exponent of the first significant digit of a JSON number, used to
// tell underflow (which reads as zero) from overflow (which fails).
long long decimal_magnitude(std::string_view text) {
  // Expects text that scan_number has accepted. `123.4` gives 2, `0.00123` gives -3 and `0.001e5`
  // gives -3 + 5 = 2.
  std::size_t i = text.starts_with('-') ? 1 : 0;
  long long int_digits = 0;
  long long leading_fraction_zeros = 0;
  bool seen_significant = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (text[i] != '0' || seen_significant) {
      seen_significant = true;
      ++int_digits;
    }
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      if (!seen_significant) {
        if (text[i] == '0') {
          ++leading_fraction_zeros;
        } else {
          seen_significant = true;
        }
      }
    }
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    // Needs no bounds check, because scan_number made sure that a digit follows the `e` or its
    // sign.
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // The cap keeps an exponent of any length from overflowing the sum.
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  // With zeros only there is no significant digit. The lowest value puts the number on the
  // underflow side, whatever its exponent.
  if (!seen_significant) return std::numeric_limits<long long>::min();
  // The first of n integer digits stands at 10^(n-1). Without integer digits, the first
  // significant one follows the fraction's zeros: two zeros put it at 10^-3.
  return (int_digits > 0 ? int_digits - 1 : -(leading_fraction_zeros + 1)) + exponent;
}

// from_chars reports too large and too small with the same error and leaves `out` alone, so the
// magnitude tells them apart. `1e-400` has -400 and becomes 0, `-1e-400` becomes -0, and `1e400`
// keeps the error.
template <class F>
std::errc parse_float(std::string_view text, F& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec == std::errc::result_out_of_range && decimal_magnitude(text) < 0) {
    out = text.starts_with('-') ? -F(0) : F(0);
    return std::errc();
  }
  return ec;
}

}  // namespace

// Parsed straight into a float rather than by way of a double, so the value is rounded once.
Result<float> Reader::read_f32() {
  if (peek_type() != Type::number) return std::unexpected(wrong_type("f32"));
  const std::size_t start = pos_;
  auto number = scan_number();
  if (!number) return std::unexpected(number.error());
  float value = 0;
  if (parse_float(number->text, value) != std::errc() || !std::isfinite(value)) {
    return std::unexpected(fail_at(start, ReadErrorKind::out_of_range, "number out of range"));
  }
  return value;
}

Result<double> Reader::read_f64() {
  if (peek_type() != Type::number) return std::unexpected(wrong_type("f64"));
  const std::size_t start = pos_;
  auto number = scan_number();
  if (!number) return std::unexpected(number.error());
  double value = 0;
  if (parse_float(number->text, value) != std::errc() || !std::isfinite(value)) {
    return std::unexpected(fail_at(start, ReadErrorKind::out_of_range, "number out of range"));
  }
  return value;
}

// The position must be on the opening quote; callers have checked that already.
Result<void> Reader::scan_string(std::string* out) {
  ++pos_;  // opening quote
  return scan_string_rest(out);
}

// Each round takes a plain run and then deals with the one byte that stopped it: the closing
// quote, a bad control byte, a multi-byte character or an escape. Text is appended to `out`, never
// cleared first, and a failure can leave part of the string there.
Result<void> Reader::scan_string_rest(std::string* out) {
  const std::size_t size = text_.size();
  const char* data = text_.data();
  while (true) {
    // Copy the longest run of plain ASCII in one step.
    const std::size_t run = detail::plain_run_end(data, pos_, size);
    if (out != nullptr) out->append(data + pos_, run - pos_);
    pos_ = run;
    if (pos_ >= size) {
      return std::unexpected(fail_at(size, ReadErrorKind::end_of_input, "EOF while parsing a string"));
    }
    const unsigned char c = static_cast<unsigned char>(data[pos_]);
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c < 0x20) {
      return std::unexpected(fail(ReadErrorKind::syntax, "control character (\\u0000-\\u001F) found while parsing a string"));
    }
    // Only a whole, valid character is copied, so bad UTF-8 fails even when `out` is null.
    if (c >= 0x80) {
      const auto character = base::decode_utf8_char(std::string_view(data + pos_, size - pos_));
      if (!character) return std::unexpected(fail(ReadErrorKind::syntax, "invalid unicode code point"));
      if (out != nullptr) out->append(data + pos_, character->size);
      pos_ += character->size;
      continue;
    }
    // An escape.
    if (pos_ + 1 >= size) {
      return std::unexpected(fail_at(size, ReadErrorKind::end_of_input, "EOF while parsing a string"));
    }
    const char e = data[pos_ + 1];
    char simple = 0;
    switch (e) {
      case '"': simple = '"'; break;
      case '\\': simple = '\\'; break;
      case '/': simple = '/'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      case 'u': break;
      default:
        // Moves onto the character after the backslash, so that the failure points at it.
        ++pos_;
        return std::unexpected(fail(ReadErrorKind::syntax, "invalid escape"));
    }
    if (simple != 0) {
      if (out != nullptr) out->push_back(simple);
      pos_ += 2;
      continue;
    }
    // Gives the four digits' value, -2 when the text ends before them, or -1 when one is not a hex
    // digit.
    auto read_hex4 = [&](std::size_t at) -> long {
      if (at + 4 > size) return -2;
      long v = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<int> h = base::hex_digit(data[at + i]);
        if (!h) return -1;
        v = v * 16 + *h;
      }
      return v;
    };
    const long unit = read_hex4(pos_ + 2);
    if (unit == -2) return std::unexpected(fail_at(size, ReadErrorKind::end_of_input, "EOF while parsing a string"));
    if (unit < 0) return std::unexpected(fail(ReadErrorKind::syntax, "invalid escape"));
    std::uint32_t cp = static_cast<std::uint32_t>(unit);
    // Length in the text of a backslash, a `u` and four digits.
    std::size_t consumed = 6;
    // The second half of a surrogate pair cannot come first.
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::unexpected(fail(ReadErrorKind::syntax, "lone trailing surrogate in hex escape"));
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (pos_ + 8 > size || data[pos_ + 6] != '\\' || data[pos_ + 7] != 'u') {
        return std::unexpected(fail(ReadErrorKind::syntax, "lone leading surrogate in hex escape"));
      }
      const long low = read_hex4(pos_ + 8);
      // The negative answers of read_hex4 are below 0xDC00 too, so a cut-off or malformed second
      // half fails here as well.
      if (low < 0xDC00 || low > 0xDFFF) {
        return std::unexpected(fail(ReadErrorKind::syntax, "lone leading surrogate in hex escape"));
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
      consumed = 12;
    }
    if (out != nullptr) base::append_utf8(*out, cp);
    pos_ += consumed;
  }
}

Result<void> Reader::read_string(std::string& out, std::string_view expected) {
  if (peek_type() != Type::string) return std::unexpected(wrong_type(expected));
  // A string that is plain up to its closing quote is copied in one step. Anything else that ends
  // the run, the end of the text included, is left to scan_string_rest, which also words the
  // failure.
  const std::size_t end = detail::plain_run_end(text_.data(), pos_ + 1, text_.size());
  if (end < text_.size() && text_[end] == '"') {
    out.assign(text_.data() + pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    return {};
  }
  // Escapes or multi-byte characters: decoded into a buffer that keeps its
  // capacity, then copied once, so that `out` is not grown step by step. The
  // plain start is taken as found rather than scanned again.
  decoded_.assign(text_.data() + pos_ + 1, end - pos_ - 1);
  // Goes on at the byte that ended the run, as the text before it is already in `decoded_`. `out`
  // is assigned only after success, so a failed read leaves its old value.
  pos_ = end;
  if (auto ok = scan_string_rest(&decoded_); !ok) return ok;
  out.assign(decoded_);
  return {};
}

// The position must be on the opening bracket. From a budget of 128, 127 nested containers can be
// entered and the next one brings it to 0; the decrement is then undone, since leave will not run
// for a container that was not entered.
Result<void> Reader::enter() {
  if (--depth_ == 0) {
    ++depth_;
    return std::unexpected(fail(ReadErrorKind::too_deep, "recursion limit exceeded"));
  }
  ++pos_;
  // One flag serves every level. It can be overwritten here because leave sets it to false: the
  // container around has by then had at least this value, so a comma is due.
  first_ = true;
  return {};
}

Result<void> Reader::begin_object(std::string_view expected) {
  if (peek_type() != Type::object) return std::unexpected(wrong_type(expected));
  return enter();
}

Result<void> Reader::begin_array(std::string_view expected) {
  if (peek_type() != Type::array) return std::unexpected(wrong_type(expected));
  return enter();
}

// The value of the previous member must have been read or skipped before the next call. The name
// is a view: of the text when plain, otherwise of `key_`, which the next name with escapes or
// non-ASCII bytes overwrites, so a caller that needs it longer must copy it.
Result<std::optional<std::string_view>> Reader::next_key() {
  if (const auto key = compact_key()) return key;
  skip_ws();
  if (pos_ >= text_.size()) {
    return std::unexpected(fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing an object"));
  }
  char c = text_[pos_];
  // Tested before the comma, so that an empty object and the end of a filled one are both handled
  // here.
  if (c == '}' ) {
    ++pos_;
    leave();
    return std::optional<std::string_view>();
  }
  if (!first_) {
    if (c != ',') return std::unexpected(fail(ReadErrorKind::syntax, "expected `,` or `}`"));
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) {
      return std::unexpected(fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing an object"));
    }
    c = text_[pos_];
    // A brace was ruled out before the comma, so one found now means the comma had no member after
    // it.
    if (c == '}') return std::unexpected(fail(ReadErrorKind::syntax, "trailing comma"));
  }
  if (c != '"') return std::unexpected(fail(ReadErrorKind::syntax, "key must be a string"));
  // A plain name is a view of the text; one with escapes or non-ASCII bytes is
  // decoded (and validated) into the scratch buffer. Kept inline so that the
  // view stays in registers on the common path.
  std::string_view key;
  const std::size_t end = detail::plain_run_end(text_.data(), pos_ + 1, text_.size());
  if (end < text_.size() && text_[end] == '"') {
    key = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
  } else {
    // scan_string appends, so the previous name has to go first.
    key_.clear();
    if (auto ok = scan_string(&key_); !ok) return std::unexpected(ok.error());
    key = key_;
  }
  skip_ws();
  if (pos_ >= text_.size()) {
    return std::unexpected(fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing an object"));
  }
  if (text_[pos_] != ':') return std::unexpected(fail(ReadErrorKind::syntax, "expected `:`"));
  ++pos_;
  first_ = false;
  return std::optional<std::string_view>(key);
}

// Answers whether another element follows and stops in front of it without reading it. The caller
// must read or skip that element before asking again.
Result<bool> Reader::next_element() {
  skip_ws();
  if (pos_ >= text_.size()) {
    return std::unexpected(fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing a list"));
  }
  const char c = text_[pos_];
  if (c == ']') {
    ++pos_;
    leave();
    return false;
  }
  if (!first_) {
    if (c != ',') return std::unexpected(fail(ReadErrorKind::syntax, "expected `,` or `]`"));
    ++pos_;
    skip_ws();
    // Text that ends right after the comma still answers true; reading the element then reports
    // the end.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      return std::unexpected(fail(ReadErrorKind::syntax, "trailing comma"));
    }
  }
  first_ = false;
  return true;
}

// Keeps its own stack of open brackets and touches neither depth_ nor first_. The budget therefore
// does not limit it, and the caller's place in its container stays valid. In `[1,{}]` the `[` is
// pushed, 1 and `{}` are finished values, and `]` empties the stack.
Result<void> Reader::skip_value() {
  // Iterative, so that any depth costs one byte of stack per level and no recursion.
  std::string open;
  const std::size_t size = text_.size();
  auto eof = [&] { return fail_at(size, ReadErrorKind::end_of_input, "EOF while parsing a value"); };
  // Steps over a name and its colon, stopping in front of the value.
  auto member_name = [&]() -> Result<void> {
    skip_ws();
    if (pos_ >= size) return std::unexpected(eof());
    if (text_[pos_] != '"') return std::unexpected(fail(ReadErrorKind::syntax, "key must be a string"));
    if (auto ok = scan_string(nullptr); !ok) return ok;
    skip_ws();
    if (pos_ >= size) return std::unexpected(eof());
    if (text_[pos_] != ':') return std::unexpected(fail(ReadErrorKind::syntax, "expected `:`"));
    ++pos_;
    return {};
  };
  while (true) {
    skip_ws();
    if (pos_ >= size) return std::unexpected(eof());
    const char c = text_[pos_];
    bool value_done = true;
    if (c == '{' || c == '[') {
      ++pos_;
      skip_ws();
      // An empty container is already a finished value, so it is not pushed. This is also the only
      // place where a closing bracket may come without a value before it.
      if (pos_ < size && text_[pos_] == (c == '{' ? '}' : ']')) {
        ++pos_;
      } else {
        open.push_back(c);
        value_done = false;
        if (c == '{') {
          if (auto ok = member_name(); !ok) return ok;
        }
      }
    } else if (c == '"') {
      if (auto ok = scan_string(nullptr); !ok) return ok;
    } else if (c == 't') {
      if (auto ok = expect_literal("true"); !ok) return ok;
    } else if (c == 'f') {
      if (auto ok = expect_literal("false"); !ok) return ok;
    } else if (c == 'n') {
      if (auto ok = expect_literal("null"); !ok) return ok;
    } else if (c == '-' || is_digit(c)) {
      if (auto ok = scan_number(); !ok) return std::unexpected(ok.error());
    } else {
      return std::unexpected(fail(ReadErrorKind::syntax, "expected value"));
    }
    if (!value_done) continue;
    // After a value: close containers or move to the next element.
    while (true) {
      // The outermost value is finished. What follows it is for the caller to judge.
      if (open.empty()) return {};
      skip_ws();
      if (pos_ >= size) return std::unexpected(eof());
      const char d = text_[pos_];
      const char close = open.back() == '{' ? '}' : ']';
      if (d == close) {
        ++pos_;
        open.pop_back();
        // The container just closed is itself a finished value of the one around it, so the same
        // checks run again.
        continue;
      }
      if (d != ',') {
        return std::unexpected(fail(ReadErrorKind::syntax, open.back() == '{' ? "expected `,` or `}`" : "expected `,` or `]`"));
      }
      ++pos_;
      if (open.back() == '{') {
        if (auto ok = member_name(); !ok) return ok;
      }
      // The comma is consumed, so a value must follow: `[1,]` fails in the outer loop with
      // "expected value".
      break;
    }
  }
}

Result<void> Reader::finish() {
  skip_ws();
  if (pos_ != text_.size()) return std::unexpected(fail(ReadErrorKind::trailing_characters, "trailing characters"));
  return {};
}

// Scans the value to describe it but puts the position back. It gives an empty text for a
// malformed value, which wrong_type has ruled out before calling.
std::string Reader::describe_next() {
  switch (peek_type()) {
    case Type::null: return "null";
    case Type::boolean: return text_[pos_] == 't' ? "boolean `true`" : "boolean `false`";
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::number: {
      const std::size_t save = pos_;
      auto n = scan_number();
      pos_ = save;
      if (!n) return {};
      return (n->integral ? "integer `" : "floating point `") + std::string(n->text) + "`";
    }
    case Type::string: {
      const std::size_t save = pos_;
      std::string s;
      auto ok = scan_string(&s);
      pos_ = save;
      if (!ok) return {};
      // Long texts are cut at a character boundary: the message names the value, not all of it.
      if (s.size() > 64) {
        // The loop backs up from byte 64 while it is a continuation byte. A three-byte character
        // at bytes 63 to 65 moves the cut to 63, dropping the character whole.
        std::size_t cut = 64;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.resize(cut);
        s += "...";
      }
      return "string \"" + s + "\"";
    }
    default: return {};
  }
}

// Picks the failure that fits best: the end of the text, a malformed value, or a well-formed value
// of the wrong type. The position ends at the start of the value.
base::Error Reader::wrong_type(std::string_view expected) {
  const Type t = peek_type();
  if (t == Type::end) return fail_at(text_.size(), ReadErrorKind::end_of_input, "EOF while parsing a value");
  if (t == Type::invalid) return fail(ReadErrorKind::syntax, "expected value");
  const std::size_t start = pos_;
  // A malformed value is a syntax failure, not a type mismatch.
  if (auto ok = skip_value(); !ok) {
    // The error already carries the offset of the bad byte, so moving back does not change what it
    // reports.
    pos_ = start;
    return ok.error();
  }
  // Must come before the next line, since both describe_next and fail work from the current
  // position.
  pos_ = start;
  return fail(ReadErrorKind::wrong_type, "invalid type: " + describe_next() + ", expected " + std::string(expected));
}

}  // namespace json
