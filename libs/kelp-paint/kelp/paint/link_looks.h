#pragma once
// The looks of a text's links in their current state (hovered, pressed, focused).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/text_body.h"
#include "kelp/paint/elision.h"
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

// The looks of the links that are in a state, in link order.
std::vector<LinkLook> link_looks(std::span<const el::TextLink> links, const LinkPaintState& state,
                                 std::span<const text::TextSpan> spans, const el::Color& text_color,
                                 bool has_box_ranges, const std::optional<Elision>& elided);

}  // namespace kelp::paint
