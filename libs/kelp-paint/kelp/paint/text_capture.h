#pragma once
// Where a laid-out text sits and its glyphs as paint draws them, for the copies of a
// text that leave its element: snapshots handlers ask for, and texts flying from one
// element to another.

#include <optional>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/draw/instance.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/shape.h"

namespace kelp::text {
struct TextCx;
}  // namespace kelp::text

namespace kelp::paint {

// Where a node's text sits: the box its layout takes and the origin its glyphs are
// placed from (the left edge of its aligned lines, its top inset). Window points.
struct TextRect {
  el::Rect rect;
  el::Point origin;
};

// The text rectangle of a node with a text record and a text layout placed at `box`
// (points); `scale` is the device scale the layout was made at. None without them.
std::optional<TextRect> text_rect(const commit::FlatNode& node, const el::Rect& box, float scale);

// The part of `text` inside `clip` (device pixels) and the window, in points; none
// when it is empty on either axis or the text has no width.
std::optional<el::Rect> visible_text_part(const el::Rect& text, const draw::Vec4& clip, float scale,
                                          float window_width, float window_height);

// The glyph instances of the node's text placed at `where`, in device pixels, those
// meeting `clip` (device pixels) and clipped to it, in the text's own colours.
std::vector<draw::Instance> text_glyphs(text::TextCx& cx, const commit::FlatNode& node, const TextRect& where,
                                        const draw::Vec4& clip, float scale);

}  // namespace kelp::paint
