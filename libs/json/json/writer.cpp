/*
 * Appends JSON text to a string the caller owns, so nested values all build up in one buffer. A
 * table computed at compile time tells write_string which bytes to escape, and both float widths
 * share one template. The object methods call member() first, which writes the comma, key and
 * colon the value must follow.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>

#include "json/value.h"

namespace json {
namespace {

// Which bytes need an escape: 0 none, else the letter of the short escape or 'u'.
constexpr std::array<char, 256> make_escapes() {
  std::array<char, 256> table{};
  // Every control gets the long form first; the assignments below then replace the five that have
  // a short one, so this loop must run before them.
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}
constexpr std::array<char, 256> kEscapes = make_escapes();

}  // namespace

void write_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte such as 0xC3 would be a negative index without the cast.
    const char escape = kEscapes[static_cast<unsigned char>(text[i])];
    if (escape == 0) continue;
    // Flushes the plain run before the escape. For a, tab, b this appends "a" at i = 1, start
    // becomes 2, and the append after the loop adds "b".
    out.append(text.data() + start, i - start);
    out.push_back('\\');
    if (escape == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      const unsigned char c = static_cast<unsigned char>(text[i]);
      out += "u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(escape);
    }
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
  out.push_back('"');
}

void write_u64(std::string& out, std::uint64_t value) {
  // Both 64-bit writers need at most 20 characters, so to_chars cannot run out of room here.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void write_i64(std::string& out, std::int64_t value) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

namespace {

template <class F>
void write_float(std::string& out, F value) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[64];
  // F stays float for write_f32: widening 0.2f to double first would print many more digits than
  // "0.2".
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out += text;
  // A whole number in ordinary notation keeps a fraction so it reads as a number with one.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

void write_f32(std::string& out, float value) { write_float(out, value); }
void write_f64(std::string& out, double value) { write_float(out, value); }

void JsonObject::field_str_list(std::string_view key, std::span<const std::string> values) {
  member(key);
  out_.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out_.push_back(',');
    write_string(out_, values[i]);
  }
  out_.push_back(']');
}

void JsonObject::field_value(std::string_view key, const Value& value) {
  member(key);
  value.to_json(out_);
}

}  // namespace json
