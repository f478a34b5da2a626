#pragma once
// The markup between an exported element's open tag and its children: a
// text element's text cut into styled runs and links, or a shape element's
// inline SVG.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/el/text_body.h"

namespace kelp::export_::css {

// The escaped text, each piece in a styled span where a text span covers it
// and inside a link where a link covers it. Links the page may not carry
// (see `link_allowed`) are left out, their text kept.
std::string text_runs(const el::TextBody& body);

// The shape as an SVG stretched over the element's box.
std::string svg_shape(const el::Shape& shape, float width, float height);

// "x,y" per point, in number form.
std::vector<std::string> point_list(std::span<const el::Point> points);

// Fills of one colour, gathered into one path until the colour changes or a
// stroke comes between.
struct PendingPath {
  el::Color color;
  std::string data;
};

// Writes the pending path, if any, to `out` and clears it.
void svg_path(std::optional<PendingPath>& pending, std::string& out);

}  // namespace kelp::export_::css
