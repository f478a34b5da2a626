/*
 * Converts between name and value pairs and form-encoded text. Parsing cuts the raw text at its
 * separators first and decodes the pieces afterwards; serialising encodes each piece before
 * joining them. Decoded bytes pass through a UTF-8 repair step, so what comes out is valid UTF-8
 * even when the escapes were not.
 */
#include "http/form.h"

#include <cstdint>

#include "base/ascii.h"
#include "base/utf8.h"

namespace talvo::http {
namespace {

// The length of the sequence a byte starts, as its high bits announce it.
std::size_t announced_size(unsigned char lead) {
  // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so these bytes
  // count as one-byte pieces.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Copies valid UTF-8 and replaces every maximal invalid piece by U+FFFD: a
// broken sequence takes the continuation bytes its lead byte announced with it.
std::string replace_invalid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    if (const auto c = base::decode_utf8_char(in.substr(i))) {
      out.append(in.substr(i, c->size));
      i += c->size;
      continue;
    }
    // For E2 82 41 the lead announces three bytes: one U+FFFD replaces E2 82, and the 41 stays for
    // the next round because it is no continuation byte.
    std::size_t announced = announced_size(static_cast<unsigned char>(in[i]));
    out += "\xEF\xBF\xBD";
    ++i;
    while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80 && announced > 1) {
      ++i;
      --announced;
    }
  }
  return out;
}

}  // namespace

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (const std::optional<char> escaped = base::percent_escape_at(text, i)) {
      bytes.push_back(*escaped);
      // The loop's own increment passes the "%", so only the two hex digits are skipped here.
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // The repair has to wait until all escapes are decoded, because one character may span several
  // of them, as in "%C3%A4".
  return replace_invalid_utf8(bytes);
}

std::vector<std::pair<std::string, std::string>> form_parse(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop; after a trailing "&" start equals
  // the size and gives one more empty piece, which is skipped.
  while (start <= text.size()) {
    std::size_t amp = text.find('&', start);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view piece = text.substr(start, amp - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      // Without "=" the npos length takes the whole piece as the name. Splitting before decoding
      // keeps an escaped "%3D" or "%26" as data.
      std::string_view name = piece.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
      pairs.emplace_back(form_decode(name), form_decode(value));
    }
    start = amp + 1;
  }
  return pairs;
}

std::string form_serialize(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair writes at least "=", so an empty output reliably means the first pair.
    if (!out.empty()) out.push_back('&');
    out += form_encode(name);
    out.push_back('=');
    out += form_encode(value);
  }
  return out;
}

}  // namespace talvo::http
