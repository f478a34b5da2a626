#pragma once
// What a rich text's layout was built from besides its text: the fields of its spans and
// pills that shaping reads. The build of the text after an edit compares its own spans and
// pills with these to find the paragraphs the edit reached, and keeps the others.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/rc.h"
#include "kelp/text/para.h"
#include "kelp/text/para_paragraphs.h"
#include "kelp/text/style.h"
#include "kelp/text/text_change.h"

namespace kelp::text {

// The fields of a span that its text's shaping reads (its colours only paint), packed
// with no padding left unset, so that rows of them compare as bytes: two shapes of the
// same bytes shape their text the same.
struct SpanShape {
  enum Flag : std::uint8_t { has_weight = 1, has_size = 2, code = 4, italic = 8 };
  std::uint32_t start = 0, end = 0;
  float weight = 0, size = 0;  // 0 when not set
  std::uint8_t flags = 0;
  std::uint8_t unused[3] = {};
  // Whether the two are alike but for the bytes they cover.
  bool same_style(const SpanShape& o) const {
    return std::memcmp(&weight, &o.weight, sizeof(SpanShape) - offsetof(SpanShape, weight)) == 0;
  }
};
static_assert(sizeof(SpanShape) == 20, "a span shape has no padding");
SpanShape span_shape(const TextSpan& span);
std::vector<SpanShape> span_shapes(std::span<const TextSpan> spans);
TextSpan shaped_span(const SpanShape& shape);

// Held by a layout built a paragraph at a time from a text with no tab and no byte past
// ASCII (its text is then the one it was given) and with no letter spacing set again
// after shaping.
struct LayoutBasis {
  std::vector<SpanShape> spans;
  std::vector<InlineObject> objects;
  // The spans with a letter spacing of their own that is not zero.
  std::uint32_t spaced_spans = 0;
  // The key of the text's style, scale and break flag, which its spans were resolved with.
  std::uint64_t settings = 0;
  // The content key the layout was built for: a change known to start from it starts from
  // this layout's text.
  std::uint64_t content_key = 0;
};
LayoutBasis layout_basis(std::vector<SpanShape> spans, std::span<const InlineObject> objects,
                         std::uint32_t spaced_spans, std::uint64_t settings, std::uint64_t content_key);

// An edited text against a layout of the text before it: the paragraphs to build again,
// the spans (by index) and pills that reach them, and the spans the edit changed.
struct TextEdit {
  ParagraphEdit paragraphs;
  std::vector<std::uint32_t> spans;          // the new spans touching the rebuilt paragraphs
  std::vector<std::uint32_t> objects;        // the new pills standing in them
  std::vector<std::uint32_t> changed_spans;  // new spans the edit changed or added
  std::vector<SpanShape> replaced_spans;     // the earlier spans it changed or removed
};

// The edit that turns the text of `before` (which holds a basis) into `text` with spans of
// these shapes and these pills; none when it changed a tab or a byte past ASCII, or most of
// the text. A `change` from the content key `before` was built for, whose sizes fit both
// texts, spares the compare of the whole texts: only the bytes next to it are compared,
// and the edit found is the one the compare finds.
std::optional<TextEdit> find_edit(const base::Rc<ParaLayout>& before, std::string_view text,
                                  std::span<const SpanShape> spans, std::span<const InlineObject> objects,
                                  const std::optional<TextChange>& change = std::nullopt);

}  // namespace kelp::text
