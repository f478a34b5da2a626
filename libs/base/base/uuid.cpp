/*
 * Converts UUIDs between text and 16 bytes, and makes random ones with libuuid. The length of the
 * text alone picks the form to parse; any wrapping is checked and cut off, and one digit loop
 * reads what is left.
 */
#include "base/uuid.h"

#include <uuid/uuid.h>

#include "base/ascii.h"

namespace base {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Callers pass 32 characters, or 36 of which four are hyphens, so at most 32 digits are stored and
// the index into `out` stays below 16.
std::optional<Uuid> parse_hex(std::string_view text, bool hyphenated) {
  Uuid out{};
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int v = hex_digit(text[i]);
    if (v < 0) return std::nullopt;
    // The first digit of a pair is the high half: "67" stores 0x60, then 0x67.
    out[digit / 2] = static_cast<std::uint8_t>(out[digit / 2] | (digit % 2 == 0 ? v << 4 : v));
    ++digit;
  }
  if (digit != 32) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Uuid> parse_uuid(std::string_view text) {
  switch (text.size()) {
    case 32: return parse_hex(text, false);
    case 36: return parse_hex(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_hex(text.substr(1, 36), true);
    // Nine characters of prefix and 36 of hyphenated form.
    case 45:
      if (!equals_ignoring_ascii_case(text.substr(0, 9), "urn:uuid:")) return std::nullopt;
      return parse_hex(text.substr(9), true);
    default: return std::nullopt;
  }
}

std::string format_uuid(const Uuid& uuid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // Two digits a byte put these hyphens at text positions 8, 13, 18 and 23, where the parser
    // expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[uuid[i] >> 4]);
    out.push_back(kHex[uuid[i] & 0xF]);
  }
  return out;
}

std::string new_uuid_v4() {
  uuid_t raw;
  uuid_generate_random(raw);
  Uuid uuid;
  for (std::size_t i = 0; i < uuid.size(); ++i) uuid[i] = raw[i];
  return format_uuid(uuid);
}

}  // namespace base
