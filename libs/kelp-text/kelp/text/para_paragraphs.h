#pragma once
// Building a text of several paragraphs one paragraph at a time. A paragraph ends after
// its line feed, and nothing that shaping reads crosses one but the script and the face
// a paragraph inherits from the grapheme before it and whether its first property piece
// continues from there; with those in its key, each paragraph that a living layout
// already shaped is copied from it and moved to its place, and only the others are
// shaped. The result equals the build of the whole text.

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
};

// Fills the runs, clusters, boxes, paragraphs and pieces of `out`, whose text is `in.text`;
// `sources` (when given) receives the layout each piece was copied from.
void build_paragraphs(ParaLayout& out, const ParagraphBuild& in, const FontCollection& collection,
                      ParaReuse& reuse, std::vector<ParaReuse::Source>* sources);

}  // namespace kelp::text
