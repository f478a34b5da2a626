#include "kelp/fields/cluster_at_point.h"

#include <string_view>

#include "kelp/fields/edit_ops.h"
#include "kelp/text/positions.h"

namespace kelp::text {
namespace {

// The byte offset of character `n` of `text` (its end past the last one).
std::size_t nth_char(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (; at < text.size() && n > 0; --n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

constexpr std::size_t kBulletBytes = 3;  // U+2022 in UTF-8

}  // namespace

std::size_t cluster_at_point(const el::EditState& state, const ParaLayout& layout, bool single_line, float x, float y,
                             float scale) {
  if (layout.line_count() == 0) return state.hidden() ? 0 : edit::snap(state.text, 0);
  const std::uint32_t line = single_line ? 0 : layout.line_under(y * scale);
  return text_offset_of_shown(state, offset_at(layout, line, x * scale));
}

std::size_t text_offset_of_shown(const el::EditState& state, std::size_t shown) {
  if (!state.hidden()) return edit::snap(state.text, shown);
  // One bullet per character, or a fixed mask that stands for the whole text.
  if (state.mode == el::LineMode::Single) return nth_char(state.text, shown / kBulletBytes);
  return shown == 0 ? 0 : state.text.size();
}

}  // namespace kelp::text
