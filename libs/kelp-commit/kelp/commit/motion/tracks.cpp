/*
 * Works out which nodes the last paint left unseen, and finds word starts in UTF-8 text. The two
 * parts share no state.
 */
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

std::vector<std::uint8_t> MotionTracks::sync(const apply::LastPaint& paint, std::span<const FlatNode> nodes) {
  const std::size_t n = nodes.size();
  // The paint's arrays are read by node index, so their sizes must match the list.
  if (!paint.valid || n == 0 || paint.visible.size() != n || paint.opacity.size() != n) return {};
  std::vector<std::uint8_t> seen = paint.visible;
  for (std::size_t j = 0; j < n; ++j) {
    if (seen[j] == 0) continue;
    // The climb may stop at an ancestor already seen: its own chain is marked by an earlier climb
    // or at its own turn.
    for (auto p = nodes[j].parent; p && seen.at(*p) == 0; p = nodes[*p].parent) seen[*p] = 1;
  }
  constexpr float kInvisible = 1.0f / 512.0f;
  std::vector<std::uint8_t> unseen(n);
  // Opacity is tested per node, so a faint parent is unseen even above a visible child.
  for (std::size_t j = 0; j < n; ++j) unseen[j] = seen[j] == 0 || paint.opacity[j] < kInvisible ? 1 : 0;
  return unseen;
}

namespace tracks {

void word_starts(std::string_view text, std::size_t start, std::vector<std::size_t>& out) {
  if (start > text.size() || (start < text.size() && continuation(static_cast<unsigned char>(text[start])))) {
    base::fatal("byte index " + std::to_string(start) + " is not a char boundary");
  }
  // Text before `start` is not looked at, so a start inside a word counts as a beginning: "hello
  // world" from 2 gives 2 and 6.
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
