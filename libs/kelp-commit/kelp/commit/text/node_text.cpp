/*
 * Turns a text body into the layout a node shows and into the size the layout engine asks for.
 * Both functions go through layout_text, but only measuring may answer from a shaping shared
 * between nodes; the shown layout is made from the body itself. Widths arrive in points and are
 * compared in pixels, and measured sizes leave in points.
 */
#include "kelp/commit/text/node_text.h"

#include "kelp/commit/text/shared_runs.h"
#include "kelp_layout/leaf_measure.h"

namespace kelp::commit::text_layout {

NodeText layout_body(TextCx& cx, const el::TextBody& body, float width, float scale) {
  const BodyInputs in(body, scale);
  const float width_px = std::max(width, 0.0f) * scale;
  const bool wraps = body.wrap != 0;
  base::Rc<TextLayout> laid =
      layout_text(cx, in, wraps ? std::optional<float>(width_px) : std::nullopt, alignment_mode(body));
  // At 60 points and scale 2 the limit is 120 pixels: a text 120.4 wide keeps its layout, one
  // 120.6 wide is laid out again and cut.
  if (body.truncate != 0 && laid->width > width_px + 0.5f) {
    // The element's one truncation mode cuts at the end.
    FittedText f = layout_node_text(cx, in, CutSide::End, width_px);
    return {std::move(f.layout), true, f.cut_start, f.cut_end};
  }
  // Only a line limit can make a wrapped text too long.
  if (body.line_limit == 0) return {std::move(laid), false, 0, 0};
  // An empty result falls through to the uncut layout, with no cut range.
  if (std::optional<FittedText> f = fit_text(cx, in, *laid, width_px)) {
    return {std::move(f->layout), true, f->cut_start, f->cut_end};
  }
  return {std::move(laid), false, 0, 0};
}

box_layout::Size<float> measure_body(TextCx& cx, const el::TextBody& body, box_layout::Size<std::optional<float>> known,
                                     box_layout::Size<box_layout::AvailableSpace> available, float scale) {
  // With both sides fixed the text cannot change the answer, so nothing is shaped.
  if (known.width && known.height) return {*known.width, *known.height};
  const BodyInputs in(body, scale);
  const kelp_layout::leaf::TextRules rules{
      .wraps = body.wrap != 0,
      .width_limited = body.truncate != 0 || body.fade != 0,
      .line_limit = body.line_limit,
      .explicit_line_height = body.style.line_height,
      .font_size = body.style.size,
      .fractional_metrics = false,
  };
  if (const std::optional<SharedPiece> piece = shared_piece(cx, in)) {
    // This is the height of the whole shared text's layout, while the width is the piece's own,
    // already in points.
    const kelp_layout::leaf::LaidOut shared{.height = piece->runs->layout->height};
    return {known.width ? *known.width : piece->width,
            known.height ? *known.height : kelp_layout::leaf::measured_height(shared, rules, scale)};
  }
  const std::optional<float> wrap = kelp_layout::leaf::wrap_width(rules.wraps, known.width, available.width, scale);
  const base::Rc<TextLayout> laid = layout_text(cx, in, wrap, alignment_mode(body));
  // A piece of a shared text sits inside the longer line of that text, where its
  // trailing spaces are not at a line's end: they keep their advance.
  const float width = body.shared_runs ? laid->full_width : laid->width;
  kelp_layout::leaf::LaidOut out{.width = width, .height = laid->height, .lines = laid->line_count()};
  if (rules.line_limit > 0 && out.lines > rules.line_limit) out.limit_bottom = laid->line(rules.line_limit - 1).bottom;
  return {known.width ? *known.width : kelp_layout::leaf::measured_width(out, rules, known.width, available.width, scale),
          known.height ? *known.height : kelp_layout::leaf::measured_height(out, rules, scale)};
}

}  // namespace kelp::commit::text_layout
