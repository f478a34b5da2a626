#pragma once
// Text layout: the one operation that turns a text into a shared TextLayout record, with its
// cache protocol (reuse, re-wrap, full layout), tabs, fallbacks, tracking and boxes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/rc.h"
#include "kelp/text/line_align.h"
#include "kelp/text/style.h"
#include "kelp/text/text_change.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {

struct LayoutRequest {
  bool key_given = false;
  std::uint64_t content_key = 0;
  std::string_view text;
  std::span<const TextSpan> spans;
  float scale = 1;
  float max_width = unbounded;
  std::span<const BlockKind> blocks;
  std::span<const InlineObject> inline_objects;
  const TextStyle* style = nullptr;
  std::uint32_t wrap = 0;
  LineAlign alignment = LineAlign::Start;
  std::uint8_t edit_flag = 0;
  bool cacheable = true;
  // The edit that made this text from the one of a layout before it, when its editor knows it.
  std::optional<TextChange> change;
};

base::Rc<TextLayout> layout(TextCx& cx, const LayoutRequest& request);

// The keys of a cacheable layout whose content key its caller holds: all the cache
// needs to find the layout, without the text's style or spans.
struct LayoutLookup {
  std::uint64_t content_key = 0;
  float max_width = unbounded;
  std::span<const BlockKind> blocks;
  std::uint32_t wrap = 0;
  LineAlign alignment = LineAlign::Start;
  std::size_t text_bytes = 0;  // the length of the text, for the layout's trace span
};

// The layout `layout` would give for these keys when the layout cache holds it as it
// is (the cache's own shared record, stamped as used, timed and traced as a layout
// call; valid until the next layout), null when it has to be made or broken again,
// which `layout` then does.
const base::Rc<TextLayout>* cached_layout(TextCx& cx, const LayoutLookup& lookup);

// Line-breaking inputs of one layout.
// The lists are the caller's, read during the break only.
struct BreakInputs {
  bool has_blocks = false;
  std::span<const InlineBoxSpec> boxes;
  std::span<const BlockKind> blocks;
  float font_size = 14;
  float scale = 1;
  std::uint32_t wrap = 0;
  float max_width = unbounded;
  // Where the lines' lists come from and the replaced lines' go: none for a secret text.
  LayoutStorage* storage = nullptr;
};

// Breaks every line of a built layout, with paragraph indents and whole pills. A
// paragraph copied from another layout (`sources`, one a piece) keeps that layout's
// lines when they were broken against the same widths.
void line_break(const BreakInputs& in, TextLayout& layout, std::span<const ParaReuse::Source> sources = {});

struct Indents {
  float list_step = 0;    // points
  float quote_indent = 0; // points
  float code_inset = 0;   // physical pixels
};
Indents indents(float font_size, float scale);
// The indent of a paragraph's lines in physical pixels.
float line_indent(const BlockKind& block, const Indents& in, float scale);

// The variation settings of a style at a size, with the optical-size rule.
std::vector<Variation> font_variations(const TextStyle& style, float size);
// The same into `out`, whose earlier contents are dropped (its capacity kept).
void font_variations(const TextStyle& style, float size, std::vector<Variation>& out);

// The primary font and hidden-axis values of a family selection.
PrimaryFont primary_font(TextCx& cx, FamilyKind family_kind, std::string_view family_name,
                         bool italic, float weight);
std::vector<Variation> hidden_axis_values(TextCx& cx, FamilyKind family_kind,
                                          std::string_view family_name, bool italic, float weight);

// Each span's letter spacing in points; `own` when it differs from the base spacing.
struct SpanSpacing {
  float value = 0;
  bool own = false;
};
std::vector<SpanSpacing> span_letter_spacing(TextCx& cx, std::span<const TextSpan> spans, const TextStyle& style,
                                             float scale, float base);
// Each span's hidden-axis values, compared with the base style's by the builder.
std::vector<std::vector<Variation>> span_axis_values(TextCx& cx, std::span<const TextSpan> spans,
                                                     const TextStyle& style);

// The font stack of a family kind, followed by the context's fallbacks.
std::vector<FamilyId> base_stack(TextCx& cx, FamilyKind family_kind, std::string_view family_name);
// The same into `out`, whose earlier contents are dropped (its capacity kept).
void base_stack(TextCx& cx, FamilyKind family_kind, std::string_view family_name, std::vector<FamilyId>& out);
std::vector<FamilyId> monospace_stack(TextCx& cx);

// Entry points. An element's text record is laid out by the commit, which hands its
// text and spans to `layout` in place.
base::Rc<TextLayout> layout_plain(TextCx& cx, std::string_view text, std::span<const TextSpan> spans,
                                  const TextStyle& style, std::uint32_t wrap, float scale, float max_width);
base::Rc<TextLayout> layout_label(TextCx& cx, std::string_view text, const TextStyle& style, float scale);

// The layout epoch once a change of the process language was taken up: a layout laid
// out under another epoch may be shaped with what changed since.
std::uint64_t current_layout_epoch(TextCx& cx);

// Invalidates, trims and advances the text frame.
void end_frame(TextCx& cx);
void clear_caches(TextCx& cx);

}  // namespace kelp::text
