#pragma once
// Shaping a paragraph: its graphemes grouped into items that shape as one run,
// each item shaped by HarfBuzz into a run of glyphs, and the run's clusters,
// the smallest pieces lines break between and carets stand at.

#include <unicode/uscript.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/text/para.h"
#include "kelp/text/para_analysis.h"
#include "kelp/text/para_faces.h"
#include "kelp/text/para_props.h"

namespace kelp::text {

class ShapeBuffer;

// Graphemes [first, last) with one face, embedding level, script and property
// piece, which shape as one run.
struct Item {
  std::size_t first = 0, last = 0;
  std::uint32_t start = 0, end = 0;  // their bytes
  const Face* face = nullptr;
  std::uint8_t level = 0;
  UScriptCode script = USCRIPT_INVALID_CODE;
  std::size_t piece = 0;  // of the property intervals
  friend bool operator==(const Item&, const Item&) = default;
};

// The items of the graphemes, whose `faces` and byte `levels` are given. A
// line break is an item of its own, and an item ends where an inline box
// stands (`boxes` in order of position).
std::vector<Item> itemize(std::string_view text, std::span<const Grapheme> graphemes,
                          std::span<const Face* const> faces, std::span<const std::uint8_t> levels,
                          const PropertyIntervals& intervals, std::span<const InlineBoxSpec> boxes);
// The same into `out`, whose earlier contents are dropped (its capacity kept).
void itemize(std::string_view text, std::span<const Grapheme> graphemes, std::span<const Face* const> faces,
             std::span<const std::uint8_t> levels, const PropertyIntervals& intervals,
             std::span<const InlineBoxSpec> boxes, std::vector<Item>& out);

// The glyphs [glyph_start, glyph_end) that shaping gave for the cluster that
// starts at the byte `at`.
struct GlyphGroup {
  std::uint32_t at = 0;
  std::uint32_t glyph_start = 0, glyph_end = 0;
  friend bool operator==(const GlyphGroup&, const GlyphGroup&) = default;
};

struct ShapedItem {
  ShapedRun run;                   // without its clusters yet
  std::vector<GlyphGroup> groups;  // in the order of the glyphs
};

// The item shaped with its face at `scale`, with the properties `props`; an
// item without a face gets no glyphs and the `fallback` metrics.
ShapedItem shape_item(std::string_view text, const Item& item, const ResolvedProps& props, float scale,
                      const LineMetrics& fallback, ShapeBuffer& buffer);
// The same into `out`, whose earlier run and groups are dropped (the capacity of its
// groups kept); the glyph list comes from `storage` when given.
void shape_item(std::string_view text, const Item& item, const ResolvedProps& props, float scale,
                const LineMetrics& fallback, ShapeBuffer& buffer, ShapedItem& out, LayoutStorage* storage = nullptr);

// The glyph groups of the run starting at the byte `start` in text order, CR
// LF as one, and with a first group at `start` even where the font gave no
// glyph for it.
std::vector<GlyphGroup> text_order_groups(std::vector<GlyphGroup> groups, std::string_view text, std::uint32_t start);
// The same in place.
void put_in_text_order(std::vector<GlyphGroup>& groups, std::string_view text, std::uint32_t start);

// Where the clusters of a paragraph may have a line break before them.
struct BreakRules {
  const std::vector<bool>& opportunities;  // by byte
  bool anywhere = false;                   // before every cluster
};

// Appends the clusters of `run`, from its text-order `groups`, to `clusters`:
// their flags and advances, with the letter and word spacing added to the last
// glyph of each, and the line breaks' glyphs made empty. The run ends at the
// byte `end` and is the paragraph's run `run_index`.
void append_clusters(std::string_view text, ShapedRun& run, std::span<const GlyphGroup> groups, std::uint32_t end,
                     std::uint32_t run_index, const BreakRules& breaks, std::vector<Cluster>& clusters);

// The boxes in order of position, and of identifier at one position.
std::vector<InlineBoxSpec> sorted_boxes(std::vector<InlineBoxSpec> boxes);

// The cluster of the paragraph's box `index`, in a text of `length` bytes.
Cluster box_cluster(const InlineBoxSpec& box, std::uint32_t index, std::uint32_t length,
                    const std::vector<bool>& opportunities);

}  // namespace kelp::text
