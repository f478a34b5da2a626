#pragma once
// The looks of a text's links in their current state (hovered, pressed, focused), and
// the byte offsets of a text whose middle is elided into an ellipsis.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/text/style.h"

namespace kelp::paint {

// What one state of a link paints; absent fields paint nothing.
struct LinkStyle {
  std::optional<el::Color> text_color;
  std::optional<el::Color> background;
  std::optional<std::pair<el::Color, float>> border;  // colour, width
  std::optional<el::Color> underline;
};

struct TextLink {
  std::uint32_t start = 0, end = 0;
  LinkStyle hover;
  std::optional<LinkStyle> press;
  std::optional<LinkStyle> focus;
};

// Which of a text's links the pointer and the focus are on.
struct LinkPaintState {
  std::optional<std::size_t> hovered;
  bool pressed = false;
  std::optional<std::size_t> focused;
};

struct LinkLook {
  LinkStyle look;
  std::uint32_t start = 0, end = 0;  // displayed-text offsets
  float padding = 2;
  bool merge = false;
};

// The elided byte range [start, end) of a text, shown as a 3-byte ellipsis.
struct Elision {
  std::uint32_t start = 0, end = 0;
};

std::pair<std::uint32_t, std::uint32_t> displayed_link_range(std::uint32_t s, std::uint32_t e,
                                                             const std::optional<Elision>& elided);
std::pair<std::uint32_t, std::uint32_t> displayed_selection_range(std::uint32_t s, std::uint32_t e,
                                                                  const std::optional<Elision>& elided);

// The looks of the links that are in a state, in link order.
std::vector<LinkLook> link_looks(std::span<const TextLink> links, const LinkPaintState& state,
                                 std::span<const text::TextSpan> spans, const el::Color& text_color,
                                 bool has_box_ranges, const std::optional<Elision>& elided);

}  // namespace kelp::paint
