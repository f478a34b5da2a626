#pragma once
// The horizontal scroll of single-line text fields: a field whose text is wider than its
// box scrolls so that the caret stays visible, and a caret that moves inside the visible
// part keeps the scroll the field had. Paint remembers each focused field's scroll by key
// path in its text context between frames; the caret, the pointer and the field menu
// read it.

#include <string_view>

#include "kelp/text/field_scrolls.h"

namespace kelp::el {
class EditState;
}  // namespace kelp::el

namespace kelp::text {
struct ParaLayout;
struct TextCx;
}  // namespace kelp::text

namespace kelp::fields {

// The scroll that keeps the caret visible, in the units of the layout (pixels): from the
// remembered scroll `previous` (divided by `scale`, the text scale), for a visible width
// `width` in layout units. Never below 0, never past the text's end plus the margin.
float caret_scroll(const el::EditState& state, const text::ParaLayout& layout, float previous, float scale,
                   float width);

// The field's scroll for this frame, in layout units, remembered for the next one. A
// field without the focus forgets its scroll and answers 0.
float scroll_for(text::FieldScrolls& scrolls, std::string_view key_path, bool focused, const el::EditState& state,
                 const text::ParaLayout& layout, float scale, float width);

// The text context's remembered scrolls; none without a context.
text::FieldScrolls* field_scrolls(text::TextCx* cx);
// A field's remembered scroll in `cx`, divided by the text scale; 0 when none.
float stored_scroll(const text::TextCx* cx, std::string_view key_path);

}  // namespace kelp::fields
