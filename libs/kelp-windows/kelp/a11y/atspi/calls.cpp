/*
 * Computes text slices, points and boxes from plain values, holding no state. The text functions
 * share character_boundaries, which turns character offsets into byte offsets; the box functions
 * work in window pixels and use the window's origin only to convert to or from the screen.
 */
#include "kelp/a11y/atspi/calls.h"

#include <algorithm>

#include "base/saturating.h"
#include "base/utf8.h"

namespace kelp::a11y::atspi {
namespace {

Extents united(const Extents& a, const Extents& b) {
  const std::int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::int32_t x1 = std::max(base::add_saturated(a.x, a.width), base::add_saturated(b.x, b.width));
  const std::int32_t y1 = std::max(base::add_saturated(a.y, a.height), base::add_saturated(b.y, b.height));
  return {.x = x0, .y = y0, .width = base::sub_saturated(x1, x0), .height = base::sub_saturated(y1, y0)};
}

}  // namespace

// Holds one entry more than there are characters: "aé" gives {0, 1, 3} and empty text gives {0}.
std::vector<std::size_t> character_boundaries(std::string_view text) {
  std::vector<std::size_t> out{0};
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = base::decode_utf8_char(text.substr(at));
    at += c ? c->size : 1;
    out.push_back(at);
  }
  return out;
}

std::string text_between(std::string_view text, std::int32_t start, std::int32_t end) {
  const std::vector<std::size_t> at = character_boundaries(text);
  const std::size_t count = at.size() - 1;
  // Start is clamped first and end is then clamped to it, so reversed offsets give an empty
  // string. With "aéb", 1 to 2 copies the two bytes from byte 1.
  const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), count);
  const std::size_t to = end < 0 ? count : std::clamp<std::size_t>(static_cast<std::size_t>(end), from, count);
  return std::string(text.substr(at[from], at[to] - at[from]));
}

std::int32_t character_at(std::string_view text, std::int32_t offset) {
  const std::vector<std::size_t> at = character_boundaries(text);
  // The last boundary is the text's end, not a character: "aé" has three boundaries, so offset 2
  // gives 0.
  if (offset < 0 || static_cast<std::size_t>(offset) + 1 >= at.size()) return 0;
  const auto c = base::decode_utf8_char(text.substr(at[static_cast<std::size_t>(offset)]));
  return static_cast<std::int32_t>(c ? c->value : 0xfffd);
}

Extents on_screen(const Frame& frame, Extents e, std::uint32_t coordinates) {
  if (coordinates == 0 && frame.origin) {
    e.x = base::add_saturated(e.x, (*frame.origin)[0]);
    e.y = base::add_saturated(e.y, (*frame.origin)[1]);
  }
  return e;
}

std::array<std::int32_t, 2> in_window(const PublishedTree& tree, const Frame& frame, std::uint64_t id,
                                      std::int32_t x, std::int32_t y, std::uint32_t coordinates) {
  // Any client may send any point: one beyond the window's reach stays at the range's end.
  if (coordinates == 0 && frame.origin) {
    return {base::sub_saturated(x, (*frame.origin)[0]), base::sub_saturated(y, (*frame.origin)[1])};
  }
  if (coordinates == 2) {
    // From the parent's corner; the window's parent is the screen.
    const std::optional<std::uint64_t> p = tree.parent(id);
    // Type 0 does not reach this branch again, so the recursion is one call deep.
    if (!p) return in_window(tree, frame, id, x, y, 0);
    const Extents e = tree.extents(*p).value_or(Extents{});
    return {base::add_saturated(x, e.x), base::add_saturated(y, e.y)};
  }
  return {x, y};
}

bool box_holds(const Extents& e, std::int32_t x, std::int32_t y) {
  // The right and bottom edges lie outside: x 10 with width 5 holds 10 to 14.
  return x >= e.x && y >= e.y && x < base::add_saturated(e.x, e.width) && y < base::add_saturated(e.y, e.height);
}

std::optional<Extents> range_extents(const PublishedTree& tree, std::uint64_t id, std::int32_t start, std::int32_t end) {
  std::optional<Extents> all;
  for (std::int32_t i = std::max(start, 0); i < end; ++i) {
    const std::optional<Extents> e = tree.character_extents(id, i);
    if (!e) break;  // the end of the text
    // The first box is taken as it is; starting from a zero box would stretch the result to the
    // window's corner.
    all = all ? united(*all, *e) : *e;
  }
  return all;
}

}  // namespace kelp::a11y::atspi
