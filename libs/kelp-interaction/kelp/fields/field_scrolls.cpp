#include "kelp/fields/field_scrolls.h"

#include <algorithm>
#include <cmath>

#include "kelp/el/edit_state.h"
#include "kelp/fields/caret.h"
#include "kelp/text/emit.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"
#include "kelp/text/positions.h"

namespace kelp::fields {
namespace {

// The room kept between the caret and the right edge: one and a half points in pixels.
float caret_margin(float scale) { return std::round(1.5f * scale); }

// The caret's x in the layout, at its offset in the text as shown.
float caret_x(const el::EditState& state, const text::ParaLayout& layout) {
  if (layout.line_count() == 0) return 0.0f;
  const auto shown = std::min<std::uint32_t>(caret::shown_offset(state), static_cast<std::uint32_t>(layout.text.size()));
  return text::caret_position(layout, shown).x;
}

// A caret past the right edge less the margin scrolls it just inside; one before the left
// edge scrolls to it; anywhere between keeps the scroll.
float follow_caret(float cx, float scroll, float width, float margin) {
  const float moved = cx - scroll > width - margin ? cx - width + margin : scroll;
  return std::min(moved, cx);
}

}  // namespace

float caret_scroll(const el::EditState& state, const text::ParaLayout& layout, float previous, float scale,
                   float width) {
  const float margin = caret_margin(scale);
  const float scroll = follow_caret(caret_x(state, layout), previous * scale, width, margin);
  const float limit = std::max(0.0f, margin + layout.width - width);
  return std::min(limit, std::max(0.0f, scroll));
}

float scroll_for(text::FieldScrolls& scrolls, std::string_view key_path, bool focused, const el::EditState& state,
                 const text::ParaLayout& layout, float scale, float width) {
  if (!focused) {
    scrolls.forget(key_path);
    return 0.0f;
  }
  const float scroll = caret_scroll(state, layout, scrolls.stored(key_path), scale, width);
  scrolls.remember(key_path, scale > 0.0f ? scroll / scale : 0.0f);
  return scroll;
}

text::FieldScrolls* field_scrolls(text::TextCx* cx) { return cx && cx->paint ? &cx->paint->field_scrolls : nullptr; }

float stored_scroll(const text::TextCx* cx, std::string_view key_path) {
  return cx && cx->paint ? cx->paint->field_scrolls.stored(key_path) : 0.0f;
}

}  // namespace kelp::fields
