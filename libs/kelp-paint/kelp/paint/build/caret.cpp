#include "kelp/paint/build/caret.h"

#include <algorithm>

#include "kelp/commit/node_paint.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/fields/caret.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/text/paint/marks.h"

namespace kelp::paint::build {

namespace {

// An element without a control record takes the focus as a field does.
bool takes_focus_itself(const commit::FlatNode& n) { return !n.interaction || n.interaction->focusable != 0; }

// A field that is hidden, leaving, outside the modal subtree, invisible or without size
// cannot hold the focus.
bool can_hold_focus(const commit::FlatNode& n, const CaretInputs& in) {
  return in.inside_modal && !in.leaving && !n.inert && !n.hidden && paint_of(n).opacity > 0.0f && n.width() > 0.0f &&
         n.height() > 0.0f;
}

// Only the focused field shows a caret, and only while it can take the focus.
bool shows_caret(const commit::FlatNode& n, const CaretInputs& in) {
  if (!n.edit || !n.text || !n.text_layout) return false;
  if (!in.focused_key || *in.focused_key != n.key_path) return false;
  if ((!takes_focus_itself(n) && n.edit->state.caret_fallback == 0) || !can_hold_focus(n, in)) return false;
  return !in.outgoing_copy_shows;
}

// A single-line field scrolls its text to keep the caret visible: the scroll the text is
// painted with this frame, in layout units, from the one the last paint left.
float field_scroll(const commit::FlatNode& n, const CaretInputs& in) {
  if (n.edit->single_line == 0) return 0.0f;
  const float k = in.node_scale, p = in.device_scale;
  const float left = in.device_box.x + n.insets.left * k * p, right = in.device_box.z - n.insets.right * k * p;
  return fields::caret_scroll(n.edit->state, *n.text_layout, in.field_scroll, p, (right - left) / std::max(k, 0.0001f));
}

}  // namespace

CaretStep caret_of(const commit::FlatNode& n, const CaretInputs& in) {
  if (!shows_caret(n, in)) return {};
  const el::TextBody& body = *n.text;
  const text::paint::CaretInput ci{.layout = n.text_layout.get(),
                            .padding_left = n.insets.left,
                            .padding_right = n.insets.right,
                            .padding_top = n.insets.top,
                            .wraps = body.wrap != 0,
                            .alignment = body.align,
                            .scroll_x = field_scroll(n, in),
                            .caret = caret::shown_offset(n.edit->state),
                            .line_height = body.style.line_height,
                            .font_size = body.style.size};
  const auto r = text::paint::caret_rect(in.node_scale, in.device_scale, ci, in.device_box, in.snap);
  if (!r) return {};
  CaretStep step{.caret = Vec4{r->x, r->y, r->width, r->height}};
  if (!n.edit->state.secure) {
    step.ime = ImeArea{.x = r->logical_x, .y = r->logical_y, .w = r->double_scale, .h = r->logical_height};
  }
  return step;
}

std::optional<ImeArea> ime_target_area(const commit::FlatNode& n, const CaretInputs& in) {
  if (!n.ime_target || n.hidden || !in.inside_modal || in.leaving) return std::nullopt;
  const Vec4& b = in.device_box;
  const float ds = in.device_scale;
  return ImeArea{.x = b.x / ds, .y = b.y / ds, .w = (b.z - b.x) / ds, .h = (b.w - b.y) / ds};
}

}  // namespace kelp::paint::build
