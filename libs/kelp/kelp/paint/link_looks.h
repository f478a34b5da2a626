#pragma once
// The looks of a text's links in their current state (hovered, pressed, focused), and
// the byte offsets of a text whose middle is elided into an ellipsis.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/text_body.h"
#include "kelp/paint/link_paint_state.h"
#include "kelp/text/style.h"

namespace kelp::paint {

using el::LinkStyle;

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
std::vector<LinkLook> link_looks(std::span<const el::TextLink> links, const LinkPaintState& state,
                                 std::span<const text::TextSpan> spans, const el::Color& text_color,
                                 bool has_box_ranges, const std::optional<Elision>& elided);

}  // namespace kelp::paint
