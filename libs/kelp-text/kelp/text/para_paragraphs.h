#pragma once
// Building a text of several paragraphs one paragraph at a time. A paragraph ends after
// its line feed, and nothing that shaping reads crosses one but the script and the face
// a paragraph inherits from the grapheme before it and whether its first property piece
// continues from there; with those in its key, each paragraph that a living layout
// already shaped is copied from it and moved to its place, and only the others are
// shaped. The result equals the build of the whole text.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kelp/text/para.h"
#include "kelp/text/para_faces.h"

namespace kelp::text {

struct ParagraphBuild {
  std::string_view text;
  float scale = 1;
  std::span<const Property> defaults;
  std::span<const RangedProperty> ranged;
  std::span<const InlineBoxSpec> boxes;
  LastResort last_resort;
  // Whether the text is ASCII, when the caller knows.
  std::optional<bool> ascii;
};

// An edited text against the layout of the text before it: the new text's paragraphs from
// byte `from` up to byte `to` (or the text's end) are built; the pieces of `before` in
// front of them are kept as they are, and those after them are kept moved by `shift`
// bytes. Span i of the earlier text is span i below `spans_front` and span i +
// `span_shift` from `spans_back` on; the spans between were changed; pills the same.
struct ParagraphEdit {
  base::Rc<ParaLayout> before;
  std::uint32_t from = 0, to = 0;
  bool to_end = false;
  std::int64_t shift = 0;
  std::uint32_t spans_front = 0, spans_back = 0;
  std::int32_t span_shift = 0;
  std::uint32_t objects_front = 0, objects_back = 0;
  std::int32_t object_shift = 0;
};

// Fills the runs, clusters, boxes, paragraphs and pieces of `out`, whose text is `in.text`;
// `sources` (when given) receives the layout each piece was copied from.
void build_paragraphs(ParaLayout& out, const ParagraphBuild& in, const FontCollection& collection, ParaReuse& reuse,
                      std::vector<ParaReuse::Source>* sources);

// The same for an edited text, `in` holding the properties and boxes of the rebuilt
// paragraphs only; false when a kept piece would not be what a build of the whole text
// gives (the caller then builds it whole).
bool rebuild_paragraphs(ParaLayout& out, const ParagraphBuild& in, const ParagraphEdit& edit,
                        const FontCollection& collection, ParaReuse& reuse, std::vector<ParaReuse::Source>* sources);

}  // namespace kelp::text
