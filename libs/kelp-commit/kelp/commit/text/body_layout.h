#pragma once
// Laying out an element's own text record. The text and its spans are handed to text
// layout where they lie, so no commit copies a text (a secure one least of all) into a
// second record; only the font style is put into the form text layout reads.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/rc.h"
#include "kelp/el/text_body.h"
#include "kelp/text/layout.h"
#include "kelp/text/line_align.h"

namespace kelp::commit::text_layout {

using text::TextCx;
using text::TextLayout;

// The element's font style as text layout reads it.
text::TextStyle layout_style(const el::TextStyle& style);

// How a body's lines are aligned: justified when wrapping with the justify option,
// else by its alignment when wrapping; a single line is always start-aligned (paint
// places its box).
text::LineAlign alignment_mode(const el::TextBody& body);

bool is_secure(const el::TextBody& body);

// What one body needs for every layout of a commit, made once.
struct BodyInputs {
  const el::TextBody* body = nullptr;
  text::TextStyle style;
  float scale = 1;
  explicit BodyInputs(const el::TextBody& b, float s) : body(&b), style(layout_style(b.style)), scale(s) {}
};

// The paragraph blocks of a rich text (a field's lines that are list items, quotes or
// code), one per line, as the layout indents them and paint marks them; none when every
// line is a plain paragraph.
std::vector<text::BlockKind> layout_blocks(const el::TextBody& body);

// The base key of the body's text at the scale: the body's recorded key when it was made
// at this scale, else computed over text, spans, style, break-anywhere and scale.
std::uint64_t base_key(const BodyInputs& in);

// Lays out `text` (the body's text or a shortened candidate of it) with `spans` in the
// body's style. `wrap_px`: the wrap width in device pixels; none lays out one line.
// A secure body's layouts are never cached.
base::Rc<TextLayout> layout_text(TextCx& cx, const BodyInputs& in, std::string_view text,
                                 std::span<const text::TextSpan> spans, std::optional<float> wrap_px,
                                 text::LineAlign alignment, bool whole_text);

}  // namespace kelp::commit::text_layout
