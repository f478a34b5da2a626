#include "kelp/commit/motion/tracks.h"

#include <algorithm>
#include <string>

#include "base/fatal.h"
#include "base/utf8.h"
#include "base/white_space.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::motion {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::vector<bool> MotionTracks::sync(bool drawn_current, std::span<const std::uint8_t> marks,
                                     std::span<const FlatNode> nodes, std::span<const float> drawn_opacity) {
  if (!drawn_current || marks.size() != nodes.size() || nodes.size() != drawn_opacity.size() || nodes.empty()) {
    return {};
  }
  std::vector<std::uint8_t> m(marks.begin(), marks.end());
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (marks[i] == 0) continue;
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
  bool prev_space = true;
  for (std::size_t i = start; i < text.size();) {
    // Texts are valid UTF-8; a stray byte would count as one character.
    const auto c = base::decode_utf8_char(text.substr(i)).value_or(base::Utf8Char{.value = 0xFFFD, .size = 1});
    const bool space = base::is_white_space(c.value);
    if (!space && prev_space) out.push_back(i);
    prev_space = space;
    i += c.size;
  }
}

}  // namespace tracks
}  // namespace kelp::commit::motion
