#pragma once
// A text record laid out at its box: the layout paint, caret and selection use, and the
// leaf measure the layout engine asks of a text node.

#include <cstdint>

#include "box_layout/geometry.h"
#include "kelp/commit/text/fit.h"

namespace kelp::commit::text_layout {

struct NodeText {
  base::Rc<TextLayout> layout;
  bool fitted = false;  // the layout is a shortened text
  std::uint32_t cut_start = 0, cut_end = 0;
};

// Lays the text out at the content width (points): wrapped when the body wraps; a
// single line with the ellipsis option that overflows the width by more than half a
// pixel is cut to fit; a wrapped text over its line limit is cut after its last line.
NodeText layout_body(TextCx& cx, const el::TextBody& body, float width, float scale);

// The content size in points of a text leaf for one query of the layout engine.
box_layout::Size<float> measure_body(TextCx& cx, const el::TextBody& body,
                                     box_layout::Size<std::optional<float>> known,
                                     box_layout::Size<box_layout::AvailableSpace> available, float scale);

}  // namespace kelp::commit::text_layout
