/*
 * Holds two independent helpers: one flags which flat nodes are still, the other finds word starts
 * in UTF-8 text by decoding it character by character.
 */
#include "kelp/runtime/motion/tracks.h"

#include <algorithm>
#include <string>

#include "base/fatal.h"

namespace kelp::runtime::motion {
namespace {

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 character at i (the text is valid UTF-8); returns its length.
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
  // Keeps the read inside the text when the lead byte asks for more bytes than remain.
  if (i + len > s.size()) len = s.size() - i;
  char32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // Each further byte adds six bits: E2 80 83 gives 0x2, then 0x80, then 0x2003, which white_space
  // accepts.
  for (std::size_t k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  out = v;
  return len;
}

}  // namespace

std::vector<bool> MotionTracks::sync(bool drawn_current, std::span<const std::uint8_t> marks,
                                     std::span<const FlatView> nodes, std::span<const float> drawn_opacity) {
  // The empty result differs from all false, so its size must be checked before indexing.
  if (!drawn_current || marks.size() != nodes.size() || nodes.size() != drawn_opacity.size() || nodes.empty()) {
    return {};
  }
  std::vector<std::uint8_t> m(marks.begin(), marks.end());
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (marks[i] == 0) continue;
    // A marked node keeps its ancestors from counting as unmarked. The climb can stop at a marked
    // one, whose own ancestors are handled by its turn or an earlier climb.
    for (auto p = nodes[i].parent; p && *p < m.size() && m[*p] == 0; p = nodes[*p].parent) m[*p] = 1;
  }
  const std::size_t n = std::min(nodes.size(), drawn_opacity.size());
  std::vector<bool> still(n);
  for (std::size_t j = 0; j < n; ++j) still[j] = m[j] == 0 || drawn_opacity[j] < 0.001953125f;
  return still;
}

namespace tracks {

void word_starts(std::string_view text, std::size_t start, std::vector<std::size_t>& out) {
  if (start > text.size() || (start < text.size() && continuation(static_cast<unsigned char>(text[start])))) {
    base::fatal("byte index " + std::to_string(start) + " is not a char boundary");
  }
  // Starting as if after a space makes a word at start count: "ab cd" gives 0 and 3 from 0, but 1
  // and 3 from 1.
  bool prev_space = true;
  for (std::size_t i = start; i < text.size();) {
    char32_t c;
    const std::size_t len = decode(text, i, c);
    const bool space = white_space(c);
    if (!space && prev_space) out.push_back(i);
    prev_space = space;
    i += len;
  }
}

}  // namespace tracks
}  // namespace kelp::runtime::motion
