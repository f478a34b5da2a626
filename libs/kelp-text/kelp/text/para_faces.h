#pragma once
// Font choice for a paragraph: the face that draws each grapheme, and the
// metrics of a line that has no text to take them from.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/text/collection.h"
#include "kelp/text/para_analysis.h"
#include "kelp/text/para_props.h"

namespace kelp::text {

// The families tried after the stack and the script's fallbacks.
struct LastResort {
  std::optional<FamilyId> emoji;  // first, for pictographs
  std::span<const FamilyId> families;
};

// The face of each grapheme: the first that has glyphs for all its code points
// (but the joiners, selectors and line breaks, which draw nothing), tried in
// this order: the face of the grapheme before for a Common or Inherited one in
// the same property piece, the stack's families, the script's fallbacks, the
// last resort, every family. When none covers it, the stack's first face, else
// the face before, else the first family's. A secret text's glyphs are looked
// up without the faces' caches.
// A paragraph of a longer text starts from the face of the grapheme before it,
// `previous`, which counts as in the same piece when `continues` is set.
struct FaceContext {
  const Face* previous = nullptr;
  bool continues = false;
};
std::vector<const Face*> choose_faces(std::string_view text, std::span<const Grapheme> graphemes,
                                      const PropertyIntervals& intervals, const FontCollection& collection,
                                      const LastResort& last_resort, bool secret, FaceContext context = {});
// The same into `out`, whose earlier contents are dropped (its capacity kept).
void choose_faces(std::string_view text, std::span<const Grapheme> graphemes, const PropertyIntervals& intervals,
                  const FontCollection& collection, const LastResort& last_resort, bool secret, FaceContext context,
                  std::vector<const Face*>& out);

struct LineMetrics {
  float ascent = 0, descent = 0, line_height = 0;  // pixels, descent positive
};

// The metrics of a line without runs: those of the face the stack gives for
// `base`, else proportions of its size, at `scale`.
LineMetrics default_line_metrics(const ResolvedProps& base, const FontCollection& collection, float scale);

}  // namespace kelp::text
