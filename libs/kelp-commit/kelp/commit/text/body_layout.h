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
#include "kelp/text/keys.h"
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

// What one body needs for every layout of a commit. Its font style is put into text
// layout's form on first need: a text the layout cache holds is found by its recorded
// key and never needs it.
class BodyInputs {
 public:
  explicit BodyInputs(const el::TextBody& b, float s) : body(&b), scale(s) {}
  // The body is read when the style is first needed: it must outlive the inputs.
  BodyInputs(el::TextBody&&, float) = delete;
  const text::TextStyle& style() const {
    if (!style_) style_.emplace(layout_style(body->style));
    return *style_;
  }

  const el::TextBody* body = nullptr;
  float scale = 1;

 private:
  mutable std::optional<text::TextStyle> style_;
};

// The paragraph blocks of a rich text (a field's lines that are list items, quotes or
// code), one per line, as the layout indents them and paint marks them; none when every
// line is a plain paragraph.
std::vector<text::BlockKind> layout_blocks(const el::TextBody& body);

// The base key of the body's text at the scale: the body's recorded key when it was made
// at this scale, else computed over text, spans, style, break-anywhere and scale.
std::uint64_t base_key(const BodyInputs& in);

// The base key made afresh (the recorded one not looked at) with the digest of the spans'
// background paddings, which the measured size reads: the spans are read once for both.
text::KeyAndPadding fresh_base_key(const BodyInputs& in);

// The body's recorded key when it was made at this scale.
std::optional<std::uint64_t> recorded_key(const BodyInputs& in);
// The edit that made the body's text, recorded with that key: a field's last edit, from the
// key a layout of the text before it was made for.
std::optional<text::TextChange> recorded_change(const BodyInputs& in);

// Lays out the body's whole text in its style, with its pills and paragraph blocks.
// `wrap_px`: the wrap width in device pixels; none lays out one line. A text laid out
// before is found by the key recorded in its body, nothing else of it read. A secure
// body's layouts are never cached.
base::Rc<TextLayout> layout_text(TextCx& cx, const BodyInputs& in, std::optional<float> wrap_px,
                                 text::LineAlign alignment);

// Lays out a shortened candidate of the body's text with `spans` in the body's style:
// the candidate shows no pills and no blocks.
base::Rc<TextLayout> layout_candidate(TextCx& cx, const BodyInputs& in, std::string_view text,
                                      std::span<const text::TextSpan> spans, std::optional<float> wrap_px,
                                      text::LineAlign alignment);

}  // namespace kelp::commit::text_layout
