/*
 * Picks a font face for each grapheme and works out the line metrics used where no run supplies
 * them. choose_faces walks the graphemes in text order, handing each choice to the next, so a
 * common grapheme can stay on its neighbour's face. FaceChooser tries candidate families from the
 * most specific to the whole collection and accepts a face only if it covers the entire grapheme.
 * The resulting list runs parallel to the graphemes and can hold null when the collection has no
 * families.
 */
#include "kelp/text/para_faces.h"

#include <unicode/uchar.h>

#include "kelp/text/span.h"

namespace kelp::text {
namespace {

// Code points that need no glyph of their own in the face.
bool needs_no_glyph(char32_t c) {
  return c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         is_newline_cp(c) || c == 0x20E3;
}

// Keeps references to the collection and the last-resort list and a view of the text, so all three
// must outlive it. It has no changing state: the caller passes in the previous face.
class FaceChooser {
 public:
  FaceChooser(std::string_view text, const FontCollection& collection, const LastResort& last_resort, bool secret)
      : text_(text), collection_(collection), last_resort_(last_resort), secret_(secret) {}

  // `previous` is the face of the grapheme before, `same_piece` whether that
  // one has the same properties.
  const Face* choose(const Grapheme& g, const ResolvedProps& p, const Face* previous, bool same_piece) const {
    // Checked before the stack, so a space after a Greek word stays on that word's face even if an
    // earlier stack family also has a space. Across a piece boundary the weight or stack may
    // differ, so the search starts afresh.
    if (g.common && previous && same_piece && covers(*previous, g)) return previous;
    const Face* first_face = nullptr;
    if (p.stack) {
      for (const FamilyId family : *p.stack) {
        const Face* f = collection_.best_face(family, p.weight, p.italic);
        if (!f) continue;
        // Remembered even when it lacks the glyphs, as the choice if every later search fails.
        if (!first_face) first_face = f;
        if (covers(*f, g)) return f;
      }
    }
    if (const Face* f = first_covering(script_fallbacks(g, p), g, p)) return f;
    if (const Face* f = first_covering(last_resort_order(g), g, p)) return f;
    if (const Face* f = first_covering(collection_.family_ids(), g, p)) return f;
    if (first_face) return first_face;
    if (previous) return previous;
    if (collection_.family_count() > 0) return collection_.best_face(0, p.weight, p.italic);
    return nullptr;
  }

 private:
  bool covers(const Face& f, const Grapheme& g) const {
    // next_code_point advances i. A grapheme made only of skipped code points, such as CR LF,
    // counts as covered by whichever face is asked first.
    for (std::size_t i = g.start; i < g.end;) {
      const char32_t c = next_code_point(text_, i);
      if (needs_no_glyph(c)) continue;
      if (secret_ ? !f.glyph_uncached(c) : !f.has_glyph(c)) return false;
    }
    return true;
  }

  const Face* first_covering(std::span<const FamilyId> families, const Grapheme& g, const ResolvedProps& p) const {
    for (const FamilyId family : families) {
      const Face* f = collection_.best_face(family, p.weight, p.italic);
      if (f && covers(*f, g)) return f;
    }
    return nullptr;
  }

  std::span<const FamilyId> script_fallbacks(const Grapheme& g, const ResolvedProps& p) const {
    const char* tag = uscript_getShortName(g.script);
    std::optional<std::string_view> language;
    if (!p.locale.empty()) language = p.locale;
    const std::vector<FamilyId>* list = tag ? collection_.fallbacks(tag, language) : nullptr;
    if (!list) return {};
    return *list;
  }

  // The emoji family first for a pictograph (emoji presentation, or a
  // variation selector asking for it), then the last-resort families.
  std::vector<FamilyId> last_resort_order(const Grapheme& g) const {
    std::size_t i = g.start;
    const char32_t c = next_code_point(text_, i);
    const bool pictograph = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ||
                            (g.end - g.start > 1 && text_.find("\xEF\xB8\x8F", g.start) < g.end);
    std::vector<FamilyId> order;
    if (pictograph && last_resort_.emoji) order.push_back(*last_resort_.emoji);
    order.insert(order.end(), last_resort_.families.begin(), last_resort_.families.end());
    return order;
  }

  std::string_view text_;
  const FontCollection& collection_;
  const LastResort& last_resort_;
  bool secret_;
};

}  // namespace

std::vector<const Face*> choose_faces(std::string_view text, std::span<const Grapheme> graphemes,
                                      const PropertyIntervals& intervals, const FontCollection& collection,
                                      const LastResort& last_resort, bool secret, FaceContext context) {
  std::vector<const Face*> faces;
  choose_faces(text, graphemes, intervals, collection, last_resort, secret, context, faces);
  return faces;
}

void choose_faces(std::string_view text, std::span<const Grapheme> graphemes, const PropertyIntervals& intervals,
                  const FontCollection& collection, const LastResort& last_resort, bool secret, FaceContext context,
                  std::vector<const Face*>& faces) {
  const FaceChooser chooser(text, collection, last_resort, secret);
  faces.clear();
  faces.reserve(graphemes.size());
  const Face* previous = context.previous;
  // Left empty it equals no piece, so the first grapheme cannot keep context.previous by the
  // shortcut; that face still serves as a late fallback. With continues set, the first grapheme
  // matches if it lies in piece 0.
  std::optional<std::size_t> previous_piece;
  if (context.continues) previous_piece = 0;
  for (const Grapheme& g : graphemes) {
    const std::size_t piece = intervals.at(g.start);
    previous = chooser.choose(g, intervals.props[piece], previous, previous_piece == piece);
    faces.push_back(previous);
    previous_piece = piece;
  }
}

LineMetrics default_line_metrics(const ResolvedProps& base, const FontCollection& collection, float scale) {
  const Face* f = base.stack ? collection.query(*base.stack, base.weight, base.italic) : nullptr;
  const float px = base.size * scale;
  const std::optional<float> asked = asked_line_height(base, scale);
  // Without a face, size 10 at scale 2 gives px 20, ascent 16, descent 4 and line height 20. A
  // requested line height replaces only the last of these.
  if (!f) return {.ascent = 0.8f * px, .descent = 0.2f * px, .line_height = asked.value_or(px)};
  const FontMetrics& m = f->metrics();
  // Font units become pixels through px / units_per_em. At px 20 and 1000 units per em, ascent
  // 900, descent 200 and gap 100 give 18, 4 and a line height of 24.
  return {.ascent = m.ascent * px / m.units_per_em,
          .descent = m.descent * px / m.units_per_em,
          .line_height = asked.value_or((m.ascent + m.descent + m.line_gap) * px / m.units_per_em)};
}

}  // namespace kelp::text
