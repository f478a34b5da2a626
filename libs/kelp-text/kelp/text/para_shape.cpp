/*
 * Turns analysed paragraph text into glyph runs and clusters. The graphemes are first cut into
 * items, each item is shaped with its face's HarfBuzz font, and the resulting glyph groups are
 * sorted into text order before clusters are built from them. That sort has to come first, because
 * a cluster's end is taken from the start of the group after it. Glyphs themselves stay in
 * HarfBuzz's visual order throughout, so groups and clusters refer to them by index range. Inline
 * boxes become clusters of their own, with no bytes and no glyphs.
 */
#include "kelp/text/para_shape.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <optional>

#include "kelp/text/hash.h"
#include "kelp/text/layout_storage.h"
#include "kelp/text/shaping.h"
#include "kelp/text/span.h"

namespace kelp::text {
namespace {

// Only the first code point is looked at, so a CR LF grapheme is judged by its CR.
bool starts_line_break(std::string_view text, const Grapheme& g) {
  std::size_t i = g.start;
  return is_newline_cp(next_code_point(text, i));
}

// A binary search: `boxes` must be sorted by index, as sorted_boxes leaves them.
bool box_stands_at(std::span<const InlineBoxSpec> boxes, std::uint32_t at) {
  const auto it = std::lower_bound(boxes.begin(), boxes.end(), at,
                                   [](const InlineBoxSpec& b, std::uint32_t byte) { return b.index < byte; });
  return it != boxes.end() && it->index == at;
}

// ICU has no short name for an invalid script code; such an item is shaped as common script.
hb_script_t hb_script_of(UScriptCode s) {
  const char* name = uscript_getShortName(s);
  return name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

// Sets the properties' variations on the face's font (its weight axis follows
// the weight unless they set it) and keeps the normalised coordinates that
// came of them, with a key for the instance.
void set_variations(RunFont& font, const Face& face, const ResolvedProps& p) {
  hb_font_t* hb = face.hb();
  // The thread's list of settings, kept from one run to the next (they are the style's
  // values, never the text).
  thread_local std::vector<hb_variation_t> vars;
  vars.clear();
  for (const auto& v : p.variations) vars.push_back({v.tag, v.value});
  if (face.has_weight_axis() &&
      std::none_of(vars.begin(), vars.end(), [](const hb_variation_t& v) { return v.tag == HB_OT_TAG_VAR_AXIS_WEIGHT; })) {
    vars.insert(vars.begin(), {HB_OT_TAG_VAR_AXIS_WEIGHT, p.weight});
  }
  // This replaces whatever an earlier run left on the face's font, and axes not listed go back to
  // their defaults, so the call is needed even with an empty list.
  hb_font_set_variations(hb, vars.data(), static_cast<unsigned>(vars.size()));
  unsigned ncoords = 0;
  // The array belongs to the font and goes stale at the next change of variations, hence the copy.
  // Normalised coordinates are 2.14 fixed point (1.0 is 16384), which fits 16 bits.
  const int* coords = hb_font_get_var_coords_normalized(hb, &ncoords);
  std::uint64_t key = 0;
  for (unsigned c = 0; c < ncoords; ++c) {
    font.coords.mut().push_back(static_cast<std::int16_t>(coords[c]));
    // Through uint16 a negative coordinate enters the key without sign extension: -16384 goes in
    // as 49152.
    key = fx_step(key, static_cast<std::uint16_t>(coords[c]));
  }
  font.instance_key = key;
}

// Shapes the item with the face's font as set up; the glyphs go into `run`,
// their groups by cluster come back.
void shape_glyphs(std::string_view text, const Item& item, const ResolvedProps& p, float k_px, ShapeBuffer& buffer,
                  ShapedRun& run, std::vector<GlyphGroup>& groups, LayoutStorage* storage) {
  hb_buffer_t* buf = buffer.get();
  hb_buffer_clear_contents(buf);
  // The whole text is passed with the item as a window into it, so HarfBuzz sees the neighbouring
  // characters as context (for Arabic joining, say) and cluster values are byte offsets in `text`,
  // not in the item.
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), item.start,
                     static_cast<int>(item.end - item.start));
  hb_buffer_set_direction(buf, (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, hb_script_of(item.script));
  if (!p.locale.empty()) hb_buffer_set_language(buf, hb_language_from_string(p.locale.c_str(), -1));
  // Fills in only what is still unset, such as the language when the style names no locale.
  hb_buffer_guess_segment_properties(buf);
  thread_local std::vector<hb_feature_t> feats;  // the style's, as the settings above
  feats.clear();
  for (const auto& f : p.features) {
    feats.push_back({f.tag, f.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
  }
  // Declared outside the condition so that the font, when one is made, lives until hb_shape has
  // returned.
  std::optional<SecretFont> secret_font;
  if (buffer.secret()) secret_font.emplace(*item.face);
  hb_shape(secret_font ? secret_font->get() : item.face->hb(), buf, feats.data(), static_cast<unsigned>(feats.size()));
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  groups.clear();
  if (storage != nullptr) run.glyphs.adopt(storage->glyphs.take(count));
  std::vector<ShapedGlyph>& glyphs = run.glyphs.mut();
  glyphs.reserve(count);
  groups.reserve(count);
  for (unsigned gi = 0; gi < count; ++gi) {
    // HarfBuzz's y axis points up and the layout's points down, hence the negated y offset.
    glyphs.push_back({info[gi].codepoint, pos[gi].x_offset * k_px, -pos[gi].y_offset * k_px, pos[gi].x_advance * k_px});
    // Neighbouring glyphs of one cluster share a group. A right-to-left item with glyph clusters
    // 4, 4, 0 gives the group at 4 with glyphs [0, 2), then the group at 0 with [2, 3).
    if (groups.empty() || groups.back().at != info[gi].cluster) {
      groups.push_back({.at = info[gi].cluster, .glyph_start = gi, .glyph_end = gi + 1});
    } else {
      groups.back().glyph_end = gi + 1;
    }
  }
  // `info` and `pos` point into the buffer, so it is wiped only once the glyphs are copied out.
  buffer.wipe();
}

}  // namespace

std::vector<Item> itemize(std::string_view text, std::span<const Grapheme> graphemes,
                          std::span<const Face* const> faces, std::span<const std::uint8_t> levels,
                          const PropertyIntervals& intervals, std::span<const InlineBoxSpec> boxes) {
  std::vector<Item> items;
  itemize(text, graphemes, faces, levels, intervals, boxes, items);
  return items;
}

void itemize(std::string_view text, std::span<const Grapheme> graphemes, std::span<const Face* const> faces,
             std::span<const std::uint8_t> levels, const PropertyIntervals& intervals,
             std::span<const InlineBoxSpec> boxes, std::vector<Item>& items) {
  items.clear();
  std::size_t k = 0;
  while (k < graphemes.size()) {
    const Grapheme& first = graphemes[k];
    const std::size_t piece = intervals.at(first.start);
    const bool line_break = starts_line_break(text, first);
    std::size_t e = k + 1;
    // `faces` is indexed by grapheme but `levels` by byte. Line breaks are tested on both sides,
    // so "ab\ncd" with nothing else changing gives the graphemes [0, 2), [2, 3) and [3, 5). A box
    // is looked for only at later graphemes: one at the item's own start does not cut it.
    while (e < graphemes.size() && !line_break && !starts_line_break(text, graphemes[e]) && faces[e] == faces[k] &&
           levels[graphemes[e].start] == levels[first.start] && graphemes[e].script == first.script &&
           intervals.at(graphemes[e].start) == piece && !box_stands_at(boxes, graphemes[e].start)) {
      ++e;
    }
    items.push_back({.first = k,
                     .last = e,
                     .start = first.start,
                     .end = graphemes[e - 1].end,
                     .face = faces[k],
                     .level = levels[first.start],
                     .script = first.script,
                     .piece = piece});
    k = e;
  }
}

ShapedItem shape_item(std::string_view text, const Item& item, const ResolvedProps& props, float scale,
                      const LineMetrics& fallback, ShapeBuffer& buffer) {
  ShapedItem out;
  shape_item(text, item, props, scale, fallback, buffer, out);
  return out;
}

void shape_item(std::string_view text, const Item& item, const ResolvedProps& props, float scale,
                const LineMetrics& fallback, ShapeBuffer& buffer, ShapedItem& out, LayoutStorage* storage) {
  out.run = ShapedRun{};
  out.groups.clear();
  ShapedRun& run = out.run;
  run.level = item.level;
  const float px = props.size * scale;
  run.letter_spacing = props.letter_spacing * scale;
  run.word_spacing = props.word_spacing * scale;
  run.font.size = px;
  run.font.style = props.brush;
  run.font.face = item.face;
  // The groups stay empty here; put_in_text_order then adds one at the item's start, so the text
  // still gets a cluster, of zero advance.
  if (!item.face) {
    run.ascent = fallback.ascent;
    run.descent = fallback.descent;
    run.line_height = fallback.line_height;
    return;
  }
  const Face& face = *item.face;
  run.font.blob = face.blob();
  run.font.index = face.index();
  // Slanted only when italic is asked for and the face is upright, so a true italic is not slanted
  // twice.
  run.font.oblique = props.italic && !face.italic() ? 12 : 0;
  // Has to precede shape_glyphs, which shapes with whatever variations the face's font holds at
  // that moment.
  set_variations(run.font, face, props);
  const FontMetrics& m = face.metrics();
  const float k_px = px / m.units_per_em;
  run.ascent = m.ascent * k_px;
  run.descent = m.descent * k_px;
  run.underline_offset = m.underline_offset * k_px;
  run.underline_size = m.underline_size * k_px;
  run.strike_offset = m.strike_offset * k_px;
  run.strike_size = m.strike_size * k_px;
  if (m.cap_height) run.cap_height = *m.cap_height * k_px;
  // Without an asked height the font's own is used: ascent 800, descent 200 and gap 100 in 1000
  // units per em at 20 px give 22 px.
  run.line_height = asked_line_height(props, scale).value_or((m.ascent + m.descent + m.line_gap) * k_px);
  shape_glyphs(text, item, props, k_px, buffer, run, out.groups, storage);
}

std::vector<GlyphGroup> text_order_groups(std::vector<GlyphGroup> groups, std::string_view text, std::uint32_t start) {
  put_in_text_order(groups, text, start);
  return groups;
}

void put_in_text_order(std::vector<GlyphGroup>& groups, std::string_view text, std::uint32_t start) {
  std::sort(groups.begin(), groups.end(), [](const GlyphGroup& a, const GlyphGroup& b) { return a.at < b.at; });
  for (std::size_t gi = 1; gi < groups.size();) {
    const std::uint32_t at = groups[gi].at;
    // Right-to-left, the LF's glyphs come before the CR's, so the ranges are joined by min and
    // max: CR [1, 2) and LF [0, 1) become [0, 2). After the erase `gi` already names the next
    // group and must not advance.
    if (text[at] == '\n' && text[at - 1] == '\r' && groups[gi - 1].at == at - 1) {
      GlyphGroup& prev = groups[gi - 1];
      prev.glyph_start = std::min(prev.glyph_start, groups[gi].glyph_start);
      prev.glyph_end = std::max(prev.glyph_end, groups[gi].glyph_end);
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(gi));
    } else {
      ++gi;
    }
  }
  // The added group has no glyphs and reaches to the next group: with `start` 10 and a first group
  // at 13 it covers bytes 10 to 13.
  if (groups.empty() || groups.front().at != start) groups.insert(groups.begin(), GlyphGroup{.at = start});
}

void append_clusters(std::string_view text, ShapedRun& run, std::span<const GlyphGroup> groups, std::uint32_t end,
                     std::uint32_t run_index, const BreakRules& breaks, std::vector<Cluster>& clusters) {
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const std::uint32_t cs = groups[gi].at;
    // Groups at 0 and 3 in a run ending at 5 give the clusters [0, 3) and [3, 5); a ligature's
    // cluster thus spans all its characters.
    const std::uint32_t ce = gi + 1 < groups.size() ? groups[gi + 1].at : end;
    if (ce <= cs) continue;
    Cluster c{.start = cs, .end = ce, .run = run_index, .glyph_start = groups[gi].glyph_start,
              .glyph_end = groups[gi].glyph_end};
    bool ws = true, newline_cluster = false;
    for (std::size_t i = cs; i < ce;) {
      const char32_t cp = next_code_point(text, i);
      if (is_newline_cp(cp)) newline_cluster = true;
      else if (!is_space_cp(cp)) ws = false;
    }
    if (newline_cluster) {
      c.flags = ClusterFlag::newline | ClusterFlag::whitespace;
      for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
        run.glyphs.mut()[g].advance = 0;
        run.glyphs.mut()[g].id = no_glyph;
      }
    } else if (ws) {
      c.flags = ClusterFlag::whitespace;
    }
    float adv = 0;
    for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) adv += run.glyphs[g].advance;
    // Spacing is added once per cluster, however many glyphs it has, and to both the glyph and the
    // cluster so their sums agree. With letter spacing 0.5 and word spacing 2, a space of advance
    // 4 becomes 6.5. Clusters without glyphs get none.
    if (!newline_cluster && c.glyph_end > c.glyph_start) {
      const float extra = run.letter_spacing + ((c.flags & ClusterFlag::whitespace) ? run.word_spacing : 0.0f);
      run.glyphs.mut()[c.glyph_end - 1].advance += extra;
      adv += extra;
    }
    c.advance = adv;
    c.break_before = breaks.anywhere || breaks.opportunities[cs];
    // A box at the same position took the break opportunity.
    if (!clusters.empty() && (clusters.back().flags & ClusterFlag::box) && clusters.back().start == cs) {
      c.break_before = false;
    }
    clusters.push_back(c);
  }
}

std::vector<InlineBoxSpec> sorted_boxes(std::vector<InlineBoxSpec> boxes) {
  const auto before = [](const InlineBoxSpec& a, const InlineBoxSpec& b) {
    if (a.index != b.index) return a.index < b.index;
    // At one position and object the edge decides; full ties keep their given order.
    return a.object != b.object ? a.object < b.object : a.edge < b.edge;
  };
  // The boxes of a text's pills mostly come in order already: checked before sorting.
  if (!std::is_sorted(boxes.begin(), boxes.end(), before)) std::stable_sort(boxes.begin(), boxes.end(), before);
  return boxes;
}

// `run` holds the box's index here, not a run's, so readers must test the box flag before using
// it.
Cluster box_cluster(const InlineBoxSpec& box, std::uint32_t index, std::uint32_t length,
                    const std::vector<bool>& opportunities) {
  // A box past the end stands at the end: index 12 in a text of 10 bytes becomes 10. For a leading
  // box `opportunities` therefore needs an entry at `length` too.
  const std::uint32_t at = std::min(box.index, length);
  // A trailing box stays with the text before it; a leading box takes the break.
  return {.start = at,
          .end = at,
          .advance = box.width,
          .flags = ClusterFlag::box,
          .run = index,
          .break_before = box.edge == BoxEdge::leading && at <= length && opportunities[at]};
}

}  // namespace kelp::text
