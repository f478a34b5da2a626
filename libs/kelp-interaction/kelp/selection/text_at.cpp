/*
 * Turns a window point into a byte offset of a node's text, and a byte offset into the character,
 * word or line around it. `offset_at` goes through the node's own space and its text layout, while
 * `word_bounds` needs only the string. Offsets count UTF-8 bytes, so the small helpers step back
 * to where a character starts.
 */
#include "kelp/selection/text_at.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/segment.h"

namespace kelp::selection {
namespace {

bool continuation(std::string_view t, std::uint64_t i) {
  // UTF-8 continuation bytes have the form 10xxxxxx. An index at or past the end is not one, so
  // the text's length stays a valid boundary.
  return i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80;
}

std::uint64_t back_to_char(std::string_view t, std::uint64_t i) {
  while (i > 0 && continuation(t, i)) --i;
  return i;
}

std::uint64_t previous_char(std::string_view t, std::uint64_t i) { return i == 0 ? 0 : back_to_char(t, i - 1); }

// The left edge of the text in the node's own space (points).
float content_left(const commit::FlatNode& n, float window_scale) {
  float left = n.insets.left;
  const el::TextBody& body = *n.text;
  if (commit::text_layout::alignment_mode(body) != text::LineAlign::Start || body.align == el::TextAlign::start)
    return left;
  // The layout width is in scaled pixels and is divided back to points. With a left edge of 10, a
  // right edge of 110 and a width of 40, centred text starts at 40 and right aligned text at 70.
  const float width = std::ceil(n.text_layout->width) / window_scale;
  const float right = n.width() - n.insets.right;
  return body.align == el::TextAlign::centre ? left + (right - left - width) * 0.5f : right - width;
}

}  // namespace

std::optional<std::uint64_t> offset_at(const input::HitView& v, std::uint32_t node, input::Point p) {
  const commit::FlatNode& n = input::hit::node_at(v, node);
  if (!n.text || !n.text_layout || n.text_layout->line_count() == 0) return std::nullopt;
  const float w = v.scale;
  const input::Point local = input::hit::to_local(v, node, p);
  const float x = (local.x - content_left(n, w)) * w;
  const float y = (local.y - n.insets.top) * w;
  const text::ParaLayout& layout = *n.text_layout;
  std::uint64_t o = text::offset_at(layout, layout.line_under(y), x);
  // The shown text has a three byte ellipsis in place of `start` to `end`. For a cut from 10 to
  // 30, a layout offset of 11 maps to 30 and one of 15 to 32.
  if (const auto& cut = n.text_fit(); cut && cut->start < o) {
    o = o < cut->start + 3ull ? cut->end : o + cut->end - cut->start - 3ull;
  }
  return std::min<std::uint64_t>(o, n.text->text.size());
}

window_state::ByteRange word_bounds(std::string_view text, std::uint64_t offset, window_state::Granularity unit) {
  const std::uint64_t len = text.size();
  std::uint64_t at = offset < len ? back_to_char(text, offset) : std::min(offset, len);
  if (unit == window_state::Granularity::character) return {at, at};
  if (len == 0) return {0, 0};
  if (at == len) at = previous_char(text, at);
  if (unit == window_state::Granularity::line) {
    // The search starts before `at`, so a line feed belongs to the line it ends; at 0 the
    // subtraction would wrap.
    const std::size_t before = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const std::size_t after = text.find('\n', at);
    return {before == std::string_view::npos ? 0 : before + 1, after == std::string_view::npos ? len : after + 1};
  }
  // On the break that ends a line the word before it counts.
  const auto is_break = [&](std::uint64_t i) { return text[i] == '\n' || text[i] == '\r'; };
  // In "a\r\nb" offset 2 steps over both break bytes to the a. A break right after a line feed is
  // an empty line and stays.
  if (at > 0 && is_break(at) && text[previous_char(text, at)] != '\n') {
    at = previous_char(text, at);
    if (at > 0 && text[at] == '\r' && text[previous_char(text, at)] != '\n') at = previous_char(text, at);
  }
  const std::vector<std::uint32_t> cuts = text::boundaries(text::Utf16Text(text), text::Boundary::word);
  // The first cut beyond `at` ends the word and the one before starts it. Without both, the whole
  // text is taken.
  const auto next = std::upper_bound(cuts.begin(), cuts.end(), at);
  if (next == cuts.begin() || next == cuts.end()) return {0, len};
  return {*std::prev(next), *next};
}

std::uint64_t clamp_to_char(std::string_view text, std::uint64_t offset) {
  return word_bounds(text, std::min<std::uint64_t>(offset, text.size()), window_state::Granularity::character).start;
}

}  // namespace kelp::selection
