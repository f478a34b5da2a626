/*
 * Decodes, checks, writes and repairs UTF-8 one character at a time. The lead byte is classified
 * first, which gives the sequence's length and the limits of its second byte; the decoder then
 * folds in the remaining bytes. The validity check and the lossy copy both step through text by
 * the size the decoder returns, so they agree on what is well-formed.
 */
#include "base/utf8.h"

namespace base {
namespace {

// What a lead byte announces: the sequence's length, the bits it carries and
// the range its second byte must fall in (which rules out overlong forms,
// surrogates and values past U+10FFFF).
struct Lead {
  std::size_t size = 0;
  char32_t bits = 0;
  unsigned char low = 0x80, high = 0xBF;
};

std::optional<Lead> lead_of(unsigned char b) {
  if (b < 0x80) return Lead{.size = 1, .bits = b};
  if (b >= 0xC2 && b <= 0xDF) return Lead{.size = 2, .bits = b & 0x1Fu};
  // E0 A0 80 is U+0800, the first value that needs three bytes; a lower second byte would be an
  // overlong form.
  if (b == 0xE0) return Lead{.size = 3, .bits = b & 0x0Fu, .low = 0xA0};
  // ED 9F BF is U+D7FF, the last value before the surrogates.
  if (b == 0xED) return Lead{.size = 3, .bits = b & 0x0Fu, .high = 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return Lead{.size = 3, .bits = b & 0x0Fu};
  if (b == 0xF0) return Lead{.size = 4, .bits = b & 0x07u, .low = 0x90};
  if (b == 0xF4) return Lead{.size = 4, .bits = b & 0x07u, .high = 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return Lead{.size = 4, .bits = b & 0x07u};
  return std::nullopt;
}

bool continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

std::optional<Utf8Char> decode_utf8_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = lead_of(static_cast<unsigned char>(text[0]));
  // The length is checked before the loop, so no index in it passes the end of `text`.
  if (!lead || text.size() < lead->size) return std::nullopt;
  char32_t value = lead->bits;
  for (std::size_t k = 1; k < lead->size; ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (k == 1 ? (b < lead->low || b > lead->high) : !continuation(b)) return std::nullopt;
    // Six bits for each byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3Fu);
  }
  return Utf8Char{.value = value, .size = lead->size};
}

std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = decode_utf8_char(text.substr(at));
    if (!c) return at;
    at += c->size;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) { return !first_invalid_utf8(text); }

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace base

namespace base {

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (const std::optional<Utf8Char> c = decode_utf8_char(text)) {
      out.append(text.substr(0, c->size));
      text.remove_prefix(c->size);
    } else {
      append_utf8(out, U'\uFFFD');
      // Only one byte is dropped, so decoding resumes at the very next one: a cut-short E2 82
      // becomes two U+FFFD.
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace base
