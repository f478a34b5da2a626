/*
 * Reports through gtest where two layouts differ, in three checks that can be called alone or in
 * any order. In each, a mismatch in a count is an ASSERT, because the loop after it reads both
 * layouts by the same index; a mismatch in an element is an EXPECT, so the remaining elements are
 * still compared. An ASSERT returns only from the helper it stands in, so the calling test carries
 * on after it.
 */
#pragma once
// Field-by-field comparisons of two layouts: their shaping, their lines and their
// paragraph pieces, for tests that build one text two ways.

#include <gtest/gtest.h>

#include <vector>

#include "kelp/text/para.h"

namespace kelp::text::testing {

// The bidi paragraphs of a layout, in its byte numbering.
inline std::vector<BidiParagraph> bidi_paragraphs(const ParaLayout& l) {
  std::vector<BidiParagraph> out;
  for (const Segment& s : l.segments()) {
    // Paragraph positions count from the start of their segment, so the segment's place is added:
    // bytes 0 to 5 in a segment at byte 10 become 10 to 15. Taking each paragraph by value leaves
    // the shaped data the segment points to unchanged.
    for (BidiParagraph p : s.shaped->paragraphs) {
      p.start += s.at.text;
      p.end += s.at.text;
      out.push_back(p);
    }
  }
  return out;
}

// The text is compared first and ends the check when it differs, since byte positions in two
// different texts say nothing about each other. Bidi paragraphs are compared in layout bytes, so
// how each layout is split into segments does not matter here.
inline void expect_same_shaping(const ParaLayout& a, const ParaLayout& b) {
  ASSERT_EQ(a.text, b.text);
  EXPECT_EQ(a.rtl, b.rtl);
  EXPECT_EQ(bidi_paragraphs(a), bidi_paragraphs(b));
  ASSERT_EQ(a.boxes.size(), b.boxes.size());
  for (std::size_t i = 0; i < a.boxes.size(); ++i) {
    EXPECT_EQ(a.boxes[i].index, b.boxes[i].index);
    EXPECT_EQ(a.boxes[i].object, b.boxes[i].object);
  }
  ASSERT_EQ(a.cluster_count(), b.cluster_count());
  for (std::size_t i = 0; i < a.cluster_count(); ++i) {
    const Cluster x = a.cluster(i), y = b.cluster(i);
    // One condition covers all the fields, so a differing cluster gives a single failure that
    // names its number and byte but not the field.
    EXPECT_TRUE(x.start == y.start && x.end == y.end && x.advance == y.advance && x.flags == y.flags &&
                x.run == y.run && x.glyph_start == y.glyph_start && x.glyph_end == y.glyph_end &&
                x.break_before == y.break_before)
        << "cluster " << i << " at byte " << x.start << " of " << a.text;
  }
  ASSERT_EQ(a.run_count(), b.run_count());
  for (std::size_t i = 0; i < a.run_count(); ++i) {
    const ShapedRun x = a.run(i), y = b.run(i);
    EXPECT_TRUE(x.font.face == y.font.face && x.font.size == y.font.size && x.font.style == y.font.style &&
                x.level == y.level && x.cluster_start == y.cluster_start && x.cluster_end == y.cluster_end &&
                x.ascent == y.ascent && x.line_height == y.line_height && x.letter_spacing == y.letter_spacing)
        << "run " << i << " of " << a.text;
    // A differing glyph count returns from the whole check, leaving later runs uncompared.
    ASSERT_EQ(x.glyphs.size(), y.glyphs.size()) << "run " << i;
    for (std::size_t g = 0; g < x.glyphs.size(); ++g) {
      EXPECT_TRUE(x.glyphs[g].id == y.glyphs[g].id && x.glyphs[g].advance == y.glyphs[g].advance &&
                  x.glyphs[g].x_offset == y.glyphs[g].x_offset && x.glyphs[g].y_offset == y.glyphs[g].y_offset)
          << "run " << i << " glyph " << g;
    }
  }
}

// Every field of every line, with its glyph runs and items.
inline void expect_same_lines(const ParaLayout& a, const ParaLayout& b) {
  ASSERT_EQ(a.line_count(), b.line_count());
  for (std::size_t i = 0; i < a.line_count(); ++i) {
    const Line x = a.line(i), y = b.line(i);
    // Positions and sizes are compared with == and no tolerance: two ways of building a text must
    // arrive at equal values, not merely close ones.
    EXPECT_TRUE(x.text_start == y.text_start && x.text_end == y.text_end && x.cluster_start == y.cluster_start &&
                x.cluster_end == y.cluster_end && x.reason == y.reason && x.ascent == y.ascent &&
                x.descent == y.descent && x.line_height == y.line_height && x.baseline == y.baseline &&
                x.top == y.top && x.bottom == y.bottom && x.advance == y.advance && x.full_advance == y.full_advance &&
                x.max_advance == y.max_advance && x.offset == y.offset && x.indent == y.indent &&
                x.justify_extra == y.justify_extra && x.whitespace_clusters == y.whitespace_clusters &&
                x.content_end == y.content_end && x.level == y.level)
        << "line " << i << " at byte " << x.text_start;
    ASSERT_EQ(x.runs.size(), y.runs.size()) << "line " << i;
    for (std::size_t r = 0; r < x.runs.size(); ++r) {
      const GlyphRun g = x.runs[r], h = y.runs[r];
      EXPECT_TRUE(g.run == h.run && g.cluster_start == h.cluster_start && g.cluster_end == h.cluster_end &&
                  g.glyph_start == h.glyph_start && g.glyph_end == h.glyph_end && g.text_start == h.text_start &&
                  g.text_end == h.text_end && g.x == h.x && g.advance == h.advance)
          << "line " << i << " run " << r;
    }
    ASSERT_EQ(x.items.size(), y.items.size()) << "line " << i;
    for (std::size_t k = 0; k < x.items.size(); ++k) {
      const LineItem p = x.items[k], q = y.items[k];
      EXPECT_TRUE(p.is_box == q.is_box && p.index == q.index && p.x == q.x && p.width == q.width)
          << "line " << i << " item " << k;
    }
  }
  // The totals are reached only when the line, run and item counts above all agreed.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.full_width, b.full_width);
  EXPECT_EQ(a.height, b.height);
}

// The pieces and segments: each paragraph's key, bytes, brushes and place in the layout.
inline void expect_same_pieces(const ParaLayout& a, const ParaLayout& b) {
  EXPECT_EQ(a.pieces_are_paragraphs, b.pieces_are_paragraphs);
  EXPECT_EQ(a.shared_key, b.shared_key);
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  ASSERT_EQ(a.segments().size(), b.segments().size());
  // The piece number also indexes the segments, so each layout needs at least one segment per
  // piece.
  for (std::size_t i = 0; i < a.pieces.size(); ++i) {
    const ParaPiece &x = a.pieces[i], &y = b.pieces[i];
    EXPECT_TRUE(x.key == y.key && x.text_start == y.text_start && x.text_end == y.text_end &&
                x.brush_base == y.brush_base && x.script_out == y.script_out && x.face_out == y.face_out &&
                x.break_indent == y.break_indent && x.break_width == y.break_width && x.break_align == y.break_align)
        << "piece " << i << " at byte " << x.text_start;
    const Segment &s = a.segments()[i], &t = b.segments()[i];
    EXPECT_TRUE(s.at.text == t.at.text && s.at.cluster == t.at.cluster && s.at.run == t.at.run &&
                s.at.box == t.at.box && s.paragraph == t.paragraph && s.line == t.line && s.y == t.y &&
                s.brush_base == t.brush_base)
        << "segment " << i;
  }
}

}  // namespace kelp::text::testing
