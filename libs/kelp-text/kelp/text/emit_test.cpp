// Glyph snapping, rasterisation into the atlas, the layout glyph cache and instances.
#include "kelp/text/emit.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kelp/text/color.h"
#include "kelp/text/layout.h"
#include "kelp/text/raster.h"
#include "kelp/text/testing/crafted.h"
#include "kelp/text/testing/shared_cx.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {
namespace {

TEST(Snapping, PhasesAndPixels) {
  struct Case {
    float x, y, ppem, pox, poy;
    std::int32_t px, py;
    int ox, oy;
  } cases[] = {
      {10.99f, 5, 12, 0, 0, 10, 5, 40, 0},         {10.9999f, 5, 12, 0, 0, 11, 5, 0, 0},
      {10.4f, 5, 40, 0, 0, 10, 5, 0, 0},           {10.7f, 5, 40, 0, 0, 10, 5, 0, 0},
      {10.0f, 5.4f, 12, 0.3f, 0.6f, 10, 5, 15, 2},
  };
  for (const auto& c : cases) {
    Phases p = snap_position(c.x, c.y, c.ppem, c.pox, c.poy);
    EXPECT_EQ(p.pixel_x, c.px) << c.x;
    EXPECT_EQ(p.pixel_y, c.py) << c.x;
    EXPECT_EQ(p.offset_x, c.ox) << c.x;
    EXPECT_EQ(p.offset_y, c.oy) << c.x;
  }
  EXPECT_EQ(phase_count(7), 5);
  EXPECT_EQ(phase_count(12), 3);
  EXPECT_EQ(phase_count(20), 2);
  EXPECT_EQ(phase_count(33.34f), 1);
  EXPECT_EQ(phase_count(0), 5);
}

// The snap as worked out in doubles, step by step: what the integer snap must agree with.
Phases snap_by_doubles(float x, float y, float ppem, float pox, float poy) {
  const int n = phase_count(ppem);
  const double fine = std::round(256.0 * double(x));
  const double q = std::floor(fine / 256.0 * n) / n;
  double i = std::floor(q);
  const double b = std::round((q - i) * n);
  double p = 0;
  if (b >= n) {
    i += 1;
  } else {
    p = std::trunc(std::clamp(60.0 / n * b, 0.0, 255.0));
  }
  const double t = i * 60 + p + std::round(double(pox) * 4) * 15;
  const double px = std::floor(t / 60);
  const double ty = std::round(double(y)) * 4 + std::round(double(poy) * 4);
  const double py = std::floor(ty / 4);
  return {.pixel_x = static_cast<std::int32_t>(px),
          .pixel_y = static_cast<std::int32_t>(py),
          .offset_x = static_cast<std::uint8_t>(t - 60 * px),
          .offset_y = static_cast<std::uint8_t>(ty - 4 * py)};
}

TEST(Snapping, AgreesWithTheStepsInDoublesAtEveryPhaseBoundary) {
  // Pens on and beside the 1/256 grid, halves included, both signs, near and far from 0.
  std::vector<float> pens;
  for (int k = -1100; k <= 1100; ++k) {
    const float on = static_cast<float>(k) / 512.0f;
    pens.insert(pens.end(), {on, std::nextafter(on, -10.0f), std::nextafter(on, 10.0f), 0.3f * on});
  }
  for (float far : {-4097.5f, -123.3f, 299.99f, 1917.125f, 8191.998f, 65535.5f, 180000.7f}) pens.push_back(far);
  const float sizes[] = {0, 6.5f, 7, 11, 12, 14.2f, 16.6666f, 20, 33.34f, 40};
  const float offsets[] = {0, 0.125f, 0.3f, -0.375f, 0.49f, -0.5f, 0.5f, 0.625f};
  for (float ppem : sizes) {
    for (float po : offsets) {
      for (std::size_t i = 0; i < pens.size(); ++i) {
        const float x = pens[i], y = pens[pens.size() - 1 - i];
        ASSERT_EQ(snap_position(x, y, ppem, po, -po), snap_by_doubles(x, y, ppem, po, -po))
            << "x " << x << " y " << y << " ppem " << ppem << " offset " << po;
      }
    }
  }
}

TEST(Darkening, GrowsTheGlyphWhateverItsWinding) {
  using namespace outline;
  Path ccw = {{Verb::move, {Point{0, 0}}},
              {Verb::line, {Point{10, 0}}},
              {Verb::line, {Point{10, 10}}},
              {Verb::line, {Point{0, 10}}},
              {Verb::close, {}}};
  Path cw = {{Verb::move, {Point{0, 0}}},
             {Verb::line, {Point{0, 10}}},
             {Verb::line, {Point{10, 10}}},
             {Verb::line, {Point{10, 0}}},
             {Verb::close, {}}};
  EXPECT_GT(glyph_cache::signed_area(ccw), 0);
  EXPECT_LT(glyph_cache::signed_area(cw), 0);
  for (const Path& p : {ccw, cw}) {
    double grown = glyph_cache::signed_area(glyph_cache::darken(p, 0.25));
    EXPECT_GT(grown, 100);
  }
}

class Emission : public kelp::text::testing::SharedTextCx<Emission> {
 protected:
  RunFont font_of(std::string_view family, float size) {
    auto id = cx_->collection.find_family(family);
    EXPECT_TRUE(id) << family;
    RunFont f;
    f.face = cx_->collection.best_face(*id, 400, false);
    f.blob = f.face->blob();
    f.index = f.face->index();
    f.size = size;
    return f;
  }
  std::uint32_t glyph(const RunFont& f, char32_t c) {
    hb_codepoint_t g = 0;
    hb_font_get_nominal_glyph(f.face->hb(), c, &g);
    return g;
  }
};

TEST_F(Emission, RasterisesOnceAndRemembersBlanks) {
  RunFont f = font_of("Inter", 12);
  std::vector<GlyphQuad> quads;
  auto allocations = cx_->atlas.allocations;
  auto r = emit_glyph(*cx_, f, glyph(f, 'o'), 1, 10, 20, 3, quads);
  ASSERT_TRUE(std::holds_alternative<EmitSlot>(r));
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].text_index, 3);
  EXPECT_GT(quads[0].width, 4);
  EXPECT_EQ(cx_->atlas.allocations, allocations + 1);
  // The same glyph at the same phase comes from the slot table.
  emit_glyph(*cx_, f, glyph(f, 'o'), 1, 10, 20, 3, quads);
  EXPECT_EQ(cx_->atlas.allocations, allocations + 1);
  EXPECT_EQ(quads[1].x, quads[0].x);
  // A space has no pixels: remembered as blank, no quad.
  auto space = emit_glyph(*cx_, f, glyph(f, ' '), 1, 10, 20, 0, quads);
  EXPECT_TRUE(std::holds_alternative<EmitBlank>(space));
  EXPECT_EQ(quads.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<EmitBlank>(emit_glyph(*cx_, f, glyph(f, ' '), 1, 10, 20, 0, quads)));
  // Font data that is not an sfnt draws nothing and records nothing.
  RunFont woff = f;
  woff.blob = make_blob({'w', 'O', 'F', '2', 0, 0, 0, 0});
  woff.face = nullptr;
  std::size_t slots = cx_->atlas.glyph_slots.size();
  EXPECT_TRUE(std::holds_alternative<EmitDone>(emit_glyph(*cx_, woff, 5, 1, 0, 0, 0, quads)));
  EXPECT_EQ(cx_->atlas.glyph_slots.size(), slots);
  // A mask wider than a page side fails and is not stored.
  RunFont huge = font_of("DejaVu Sans", 3000);
  EXPECT_TRUE(std::holds_alternative<EmitDone>(emit_glyph(*cx_, huge, glyph(huge, 'W'), 1, 0, 0, 0, quads)));
  EXPECT_EQ(cx_->atlas.glyph_slots.size(), slots);
}

TEST_F(Emission, ObliqueAndSnappingConditions) {
  RunFont f = font_of("DejaVu Sans", 12);
  glyph_cache::ScalerContext scaler;
  GlyphAtlas atlas;
  glyph_cache::GlyphRequest req{f.blob, f.index, {}, 0, 0, 12, 0, 0, static_cast<std::uint16_t>(glyph(f, 'l')), 0};
  auto upright = glyph_cache::rasterize({}, scaler, atlas, req);
  req.oblique = 12;
  auto slanted = glyph_cache::rasterize({}, scaler, atlas, req);
  ASSERT_TRUE(std::holds_alternative<AtlasSlot>(upright));
  ASSERT_TRUE(std::holds_alternative<AtlasSlot>(slanted));
  EXPECT_GT(std::get<AtlasSlot>(slanted).width, std::get<AtlasSlot>(upright).width);
  // Snapping reads font metrics only for whole sizes from 7 to 18, for glyf fonts.
  glyph_cache::RasterOptions hint{false, true, true};
  for (float ppem : {12.5f, 19.0f}) {
    req.oblique = 0;
    req.ppem = ppem;
    glyph_cache::rasterize(hint, scaler, atlas, req);
    EXPECT_TRUE(scaler.metrics.empty()) << ppem;
  }
  req.ppem = 12;
  glyph_cache::rasterize(hint, scaler, atlas, req);
  ASSERT_EQ(scaler.metrics.size(), 1u);
  EXPECT_TRUE(scaler.metrics.begin()->second.valid);
  EXPECT_GT(scaler.metrics.begin()->second.cap_height, scaler.metrics.begin()->second.x_height);
  RunFont inter = font_of("Inter", 12);  // CFF outlines: never snapped
  glyph_cache::GlyphRequest cff{
      inter.blob, inter.index, {}, 1, 0, 12, 0, 0, static_cast<std::uint16_t>(glyph(inter, 'l')), 0};
  glyph_cache::rasterize(hint, scaler, atlas, cff);
  for (const auto& [k, m] : scaler.metrics) {
    if (m.upem == 0) {
      EXPECT_FALSE(m.valid);
    }
  }
  EXPECT_EQ(scaler.metrics.size(), 2u);
}

TEST_F(Emission, SymbolMapFindsLettersInPrivateUse) {
  auto bytes = testdata::crafted("symbol.ttf");
  glyph_cache::ScalerContext scaler;
  auto blob = make_blob(bytes);
  auto top = glyph_cache::char_top(scaler, blob, 0, 'o');
  ASSERT_TRUE(top);
  EXPECT_EQ(*top, 1100);
  EXPECT_FALSE(glyph_cache::char_top(scaler, blob, 0, 'q'));
}

TEST_F(Emission, LayoutGlyphCacheAndRelease) {
  TextStyle style;
  auto l = layout_plain(*cx_, "Hello you", {}, style, 0, 1, unbounded);
  std::vector<GlyphQuad> first, second;
  draw_layout_glyphs(*cx_, l, 3.25f, 10, first, 1, -INFINITY, INFINITY);
  EXPECT_EQ(first.size(), 8u);
  auto allocations = cx_->atlas.allocations;
  draw_layout_glyphs(*cx_, l, 3.25f, 10, second, 1, -INFINITY, INFINITY);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cx_->atlas.allocations, allocations);
  std::vector<GlyphQuad> none;
  draw_layout_glyphs(*cx_, l, 0, 0, none, 1, 500, 600);  // no visible line
  EXPECT_TRUE(none.empty());
  EXPECT_GE(layout_glyph_cache_size(*cx_), 1u);
  std::size_t before = layout_glyph_cache_size(*cx_);
  clear_caches(*cx_);
  l = {};
  begin_paint(*cx_, 1);
  EXPECT_EQ(layout_glyph_cache_size(*cx_), before - 1);
}

// The coordinates of a layout's variable runs.
std::size_t variation_coords(const TextLayout& l) {
  std::size_t n = 0;
  for (std::size_t r = 0; r < l.run_count(); ++r) n += l.run(r).font.coords.size();
  return n;
}

TEST(LayoutGlyphCost, AnEditedLayoutCostsWhatAFreshCacheCostsIt) {
  // A variable face: its runs carry coordinates, as many as the runs a block holds.
  const std::vector<std::vector<std::uint8_t>> fonts{testdata::crafted("hidden.ttf")};
  TextCx warm(fonts, "Hidden Axes", "Hidden Axes");
  const auto bold = [](std::uint32_t start, std::uint32_t end) {
    TextSpan s;
    s.weight = 700;
    s.start = start;
    s.end = end;
    return s;
  };
  struct Step {
    const char* name;
    std::string text;
    std::vector<TextSpan> spans;
  };
  const std::vector<Step> steps{
      {"first", "aoa oXa\nXoo a\nooo aXa\nXa", {bold(0, 3), bold(14, 18)}},
      {"a letter typed in the second paragraph", "aoa oXa\nXooa a\nooo aXa\nXa", {bold(0, 3), bold(15, 19)}},
      {"the third paragraph made bold", "aoa oXa\nXooa a\nooo aXa\nXa", {bold(0, 3), bold(15, 23)}},
      {"a paragraph split in two", "aoa\n oXa\nXooa a\nooo aXa\nXa", {bold(0, 3), bold(16, 24)}},
      {"the bold dropped", "aoa\n oXa\nXooa a\nooo aXa\nXa", {}},
  };
  TextStyle style;
  std::vector<base::Rc<TextLayout>> held;
  std::size_t shared_blocks = 0;
  for (const Step& step : steps) {
    held.push_back(layout_plain(warm, step.text, step.spans, style, 1, 1, unbounded));
    const TextLayout& l = *held.back();
    if (held.size() > 1) {
      for (const Segment& a : l.segments()) {
        for (const Segment& b : held[held.size() - 2]->segments()) shared_blocks += a.shaped.same_record(b.shaped);
      }
    }
    std::vector<GlyphQuad> quads;
    set_run_colors(warm, {0, 0, 0, 1}, step.spans);
    const std::uint64_t before = layout_glyph_cache_cost(warm);
    draw_layout_glyphs(warm, held.back(), 0, 0, quads, 1, -INFINITY, INFINITY);
    const std::uint64_t warm_cost = layout_glyph_cache_cost(warm) - before;
    // A context that never costed a layout before.
    TextCx cold(fonts, "Hidden Axes", "Hidden Axes");
    set_run_colors(cold, {0, 0, 0, 1}, step.spans);
    quads.clear();
    draw_layout_glyphs(cold, held.back(), 0, 0, quads, 1, -INFINITY, INFINITY);
    EXPECT_EQ(warm_cost, layout_glyph_cache_cost(cold)) << step.name;
    EXPECT_GT(variation_coords(l), 0u) << step.name;
  }
  // The edits kept blocks of the layout before: the counts taken over were used.
  EXPECT_GT(shared_blocks, 0u);
}

TEST_F(Emission, ColourEmojiBecomesAnImageQuad) {
  TextStyle style;
  auto l = layout_plain(*cx_, "\U0001F600", {}, style, 0, 1, unbounded);
  std::vector<GlyphQuad> quads;
  draw_layout_glyphs_uncached(*cx_, *l, 0, 20, quads, 1, -INFINITY, INFINITY);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_GT(quads[0].image, 0u);
  EXPECT_NEAR(quads[0].width, 14 * 1.2, 6);
}

// The text index of every drawn glyph in drawing order, by searching all of
// its run's clusters for the one that holds it.
std::vector<std::int32_t> text_indices_by_search(const TextLayout& l) {
  std::vector<std::int32_t> out;
  for (std::size_t li = 0; li < l.line_count(); ++li) {
    const Line line = l.line(li);
    for (const GlyphRun& g : line.runs) {
      for (std::uint32_t gi = g.glyph_start; gi < g.glyph_end; ++gi) {
        if (l.run(g.run).glyphs[gi].id == no_glyph) continue;
        std::int32_t index = static_cast<std::int32_t>(g.text_start);
        for (std::uint32_t k = g.cluster_start; k < g.cluster_end; ++k) {
          if (gi >= l.cluster(k).glyph_start && gi < l.cluster(k).glyph_end) {
            index = static_cast<std::int32_t>(l.cluster(k).start);
            break;
          }
        }
        out.push_back(index);
      }
    }
  }
  return out;
}

TEST_F(Emission, EveryGlyphCarriesTheTextIndexOfItsCluster) {
  struct Case {
    const char* name;
    std::string_view text;
  } cases[] = {
      {"left to right", "Kelpwrites"},
      {"a ligature spans three letters", "officeffi"},
      {"combining marks share their base's cluster", "e\u0301a\u0300o\u0302"},
      {"right to left", "\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD"},
      {"mixed directions on one line", "abc\u05E9\u05DC\u05D5\u05DD123\u0645\u0631\u062D\u0628\u0627xyz"},
      {"wrapped right-to-left lines", "\u05E9\u05DC\u05D5\u05DD\n\u05E2\u05D5\u05DC\u05DD\r\n\u05D8\u05E7\u05E1"},
  };
  TextStyle style;
  for (const Case& c : cases) {
    const auto l = layout_plain(*cx_, c.text, {}, style, 0, 1, unbounded);
    std::vector<GlyphQuad> quads;
    draw_layout_glyphs_uncached(*cx_, *l, 0, 20, quads, 1, -INFINITY, INFINITY);
    std::vector<std::int32_t> drawn;
    for (const GlyphQuad& q : quads) drawn.push_back(q.text_index);
    EXPECT_EQ(drawn, text_indices_by_search(*l)) << c.name;
    EXPECT_FALSE(drawn.empty()) << c.name;
  }
}

// The quads of the lines meeting [top, bottom], each glyph found, placed and emitted on
// its own: its run read for it, its cluster searched for, its pen given to emit_glyph.
std::vector<GlyphQuad> glyph_by_glyph(TextCx& cx, const TextLayout& l, float ox, float oy, float scale, float top,
                                      float bottom) {
  std::vector<GlyphQuad> out;
  for (std::size_t li = 0; li < l.line_count(); ++li) {
    const Line line = l.line(li);
    if (line.bottom < top || line.top > bottom) continue;
    for (const GlyphRun& g : line.runs) {
      float pen = g.x;
      for (std::uint32_t gi = g.glyph_start; gi < g.glyph_end; ++gi) {
        const ShapedGlyph sg = l.run(g.run).glyphs[gi];
        std::optional<std::uint32_t> owner;
        for (std::uint32_t k = g.cluster_start; k < g.cluster_end && !owner; ++k) {
          if (gi >= l.cluster(k).glyph_start && gi < l.cluster(k).glyph_end) owner = k;
        }
        const auto index = static_cast<std::int32_t>(owner ? l.cluster(*owner).start : g.text_start);
        if (sg.id != no_glyph) {
          emit_glyph(cx, l.run(g.run).font, sg.id, scale, ox + pen + sg.x_offset, oy + line.baseline + sg.y_offset,
                     index, out);
        }
        pen += sg.advance;
        if (line.justify_extra > 0 && owner && gi + 1 == l.cluster(*owner).glyph_end &&
            line.justify_gap(*owner, l.cluster(*owner).flags)) {
          pen += line.justify_extra;
        }
      }
    }
  }
  return out;
}

TEST_F(Emission, DrawnLinesMatchGlyphByGlyphEmission) {
  const std::string text =
      "Kelp draws the lines in view of a long text.\nA second paragraph, with words in bold and colour, wraps "
      "over several lines.\n\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD 123\nofficeffi "
      "e\u0301a\u0300 the last.";
  TextSpan bold;
  bold.weight = 700;
  bold.start = 60;
  bold.end = 80;
  TextSpan red;
  red.color = Color{0.9f, 0.1f, 0.1f, 1};
  red.size = 17;
  red.start = 84;
  red.end = 100;
  const std::vector<TextSpan> spans{bold, red};
  TextStyle style;
  const auto l = layout_plain(*cx_, text, spans, style, 1, 1, 160);
  ASSERT_GT(l->line_count(), 5u);
  const float height = l->line(l->line_count() - 1).bottom;
  struct Band {
    float top, bottom;
  };
  const Band bands[] = {{-INFINITY, INFINITY}, {-30, 12}, {height * 0.3f, height * 0.6f}, {height - 5, height + 40}};
  struct Placing {
    float ox, oy, pixel_x, pixel_y, scale;
    bool darken;
  };
  const Placing placings[] = {
      {0, 0, 0, 0, 1, false},
      {3.25f, 10, 0, 0, 1, true},
      {-7.6f, 0.4f, 0.3f, -0.2f, 1, false},
      {0.5f, -120.5f, -0.45f, 0.45f, 1.5f, true},
      {1.01f, 33.7f, 0.1f, 0.25f, 2, false},
  };
  const bool darken = cx_->darken;
  set_run_colors(*cx_, {0, 0, 0, 1}, spans);
  std::uint64_t frame = 100;
  for (const Placing& p : placings) {
    // Two paints on, a layout drawn at another scale takes a new entry rather than
    // being drawn past the cache.
    begin_paint(*cx_, ++frame);
    begin_paint(*cx_, ++frame);
    cx_->darken = p.darken;
    cx_->pixel_offset_x = p.pixel_x;
    cx_->pixel_offset_y = p.pixel_y;
    for (const Band& b : bands) {
      const std::vector<GlyphQuad> expected = glyph_by_glyph(*cx_, *l, p.ox, p.oy, p.scale, b.top, b.bottom);
      std::vector<GlyphQuad> uncached, built, stored;
      draw_layout_glyphs_uncached(*cx_, *l, p.ox, p.oy, uncached, p.scale, b.top, b.bottom);
      // The cached path twice: once building the lines' entries, once from what they stored.
      draw_layout_glyphs(*cx_, l, p.ox, p.oy, built, p.scale, b.top, b.bottom);
      draw_layout_glyphs(*cx_, l, p.ox, p.oy, stored, p.scale, b.top, b.bottom);
      const std::string where = "origin " + std::to_string(p.ox) + "," + std::to_string(p.oy) + " scale " +
                                std::to_string(p.scale) + " band " + std::to_string(b.top);
      EXPECT_FALSE(expected.empty()) << where;
      EXPECT_EQ(uncached, expected) << where;
      EXPECT_EQ(built, expected) << where;
      EXPECT_EQ(stored, expected) << where;
    }
  }
  cx_->darken = darken;
  cx_->pixel_offset_x = 0;
  cx_->pixel_offset_y = 0;
}

// A layout built from an edited text's earlier layout takes over the glyphs that layout's
// entry holds for the lines of the paragraphs the edit left alone: what it draws is what
// its own lines draw, whether the glyphs were taken over or not.
TEST_F(Emission, AnEditedLayoutDrawsWhatItsOwnLinesDraw) {
  const std::string ascii =
      "First paragraph of the field, long enough to wrap twice.\nSecond one, bold here.\nThird paragraph, its "
      "words in colour.\nFourth.\nFifth paragraph wraps over two lines at least.\nLast one.";
  const std::string bidi = ascii + "\n\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD 123";
  const auto span = [](std::uint32_t start, std::uint32_t end, std::optional<float> weight, std::optional<Color> c) {
    TextSpan out;
    out.start = start;
    out.end = end;
    out.weight = weight;
    out.color = c;
    return out;
  };
  const std::vector<TextSpan> spans{span(6, 15, 700, std::nullopt),
                                    span(100, 106, std::nullopt, Color{0.9f, 0.1f, 0.1f, 1})};
  // The text with `erase` bytes at `at` replaced by `insert`, and its spans moved with it.
  struct Edited {
    std::string text;
    std::vector<TextSpan> spans;
  };
  const auto edit = [&](const std::string& text, std::uint32_t at, std::uint32_t erase, std::string_view insert) {
    Edited out{.text = text, .spans = spans};
    out.text.replace(at, erase, insert);
    const auto move = [&](std::uint32_t v) {
      return v >= at + erase ? static_cast<std::uint32_t>(v - erase + insert.size()) : std::min(v, at);
    };
    for (TextSpan& s : out.spans) {
      s.start = move(s.start);
      s.end = move(s.end);
    }
    return out;
  };
  const auto third = static_cast<std::uint32_t>(ascii.find("Third") + 8);
  const auto second_break = static_cast<std::uint32_t>(ascii.find('\n', ascii.find("Second")));
  struct Case {
    const char* name;
    const std::string& text;
    std::uint32_t at, erase;
    std::string_view insert;
    float top, bottom;  // the band drawn
    float draw_scale;   // the scale the edited text is drawn at (the earlier one at 1)
    Color base;         // the colour the edited text is drawn in (the earlier one in black)
    bool carried;
  };
  const Color black{0, 0, 0, 1};
  const Case cases[] = {
      {"a letter typed in the middle", ascii, third, 0, "a", -INFINITY, INFINITY, 1, black, true},
      {"a letter typed at the start", ascii, 0, 0, "a", -INFINITY, INFINITY, 1, black, true},
      {"a letter typed at the end", ascii, static_cast<std::uint32_t>(ascii.size()), 0, "a", -INFINITY, INFINITY, 1,
       black, true},
      {"a paragraph split in two", ascii, third, 0, "\n", -INFINITY, INFINITY, 1, black, true},
      {"two paragraphs joined", ascii, second_break, 1, "", -INFINITY, INFINITY, 1, black, true},
      {"a word replaced across paragraphs", ascii, second_break - 4, 12, "xyz", -INFINITY, INFINITY, 1, black, true},
      {"a letter typed above the band drawn", ascii, 3, 0, "a", 60, 110, 1, black, true},
      {"a letter typed below the band drawn", ascii, third, 0, "a", -30, 20, 1, black, true},
      {"a right-to-left paragraph: the text is built whole", bidi, third, 0, "a", -INFINITY, INFINITY, 1, black, false},
      {"drawn at another scale", ascii, third, 0, "a", -INFINITY, INFINITY, 2, black, false},
      {"drawn in another colour", ascii, third, 0, "a", -INFINITY, INFINITY, 1, Color{1, 1, 1, 1}, false},
  };
  TextStyle style;
  // The edited text drawn where the earlier one was (its kept lines stand at the pens they
  // stood at), or elsewhere.
  const std::pair<float, float> origins[] = {{0.5f, 20}, {3.25f, 20.5f}};
  for (const auto& [ox, oy] : origins) {
    for (const Case& c : cases) {
      // Each edited text is built from its own earlier text's layout.
      clear_caches(*cx_);
      begin_paint(*cx_, cx_->paint_frame + 1);
      const auto before = layout_plain(*cx_, c.text, spans, style, 1, 1, 160);
      ASSERT_GT(before->line_count(), 8u) << c.name;
      std::vector<GlyphQuad> quads;
      set_run_colors(*cx_, black, spans);
      draw_layout_glyphs(*cx_, before, 0.5f, 20, quads, 1, c.top, c.bottom);
      const Edited after_text = edit(c.text, c.at, c.erase, c.insert);
      const auto after = layout_plain(*cx_, after_text.text, after_text.spans, style, 1, 1, 160);
      set_run_colors(*cx_, c.base, after_text.spans);
      const std::uint64_t carried = layout_glyph_lines_carried(*cx_);
      std::vector<GlyphQuad> drawn, again, own;
      draw_layout_glyphs(*cx_, after, ox, oy, drawn, c.draw_scale, c.top, c.bottom);
      EXPECT_EQ(layout_glyph_lines_carried(*cx_) > carried, c.carried) << c.name;
      draw_layout_glyphs(*cx_, after, ox, oy, again, c.draw_scale, c.top, c.bottom);
      draw_layout_glyphs_uncached(*cx_, *after, ox, oy, own, c.draw_scale, c.top, c.bottom);
      EXPECT_FALSE(own.empty()) << c.name;
      EXPECT_EQ(drawn, own) << c.name << " at " << ox;
      EXPECT_EQ(again, own) << c.name << " at " << ox;
      EXPECT_EQ(own, glyph_by_glyph(*cx_, *after, ox, oy, c.draw_scale, c.top, c.bottom)) << c.name;
    }
  }
}

// One entry drawn at pen origins in turn: a line drawn again where it was last drawn takes
// its glyphs' phases as they are; drawn anywhere else (moved by whole pixels, so that only
// the pixels differ, or by a fraction, or with other pixel offsets) it snaps them afresh.
// Each draw must give what drawing without the cache gives.
TEST_F(Emission, AnEntryDrawnAtOriginsInTurnDrawsWhatEachOriginDraws) {
  const std::string text =
      "Kelp draws the lines in view of a long text.\nA second paragraph, with words in bold and colour, wraps "
      "over several lines.\nA third one.";
  TextSpan red;
  red.color = Color{0.9f, 0.1f, 0.1f, 1};
  red.start = 50;
  red.end = 70;
  const std::vector<TextSpan> spans{red};
  const auto l = layout_plain(*cx_, text, spans, TextStyle{}, 1, 1, 160);
  struct Draw {
    const char* name;
    float ox, oy, pixel_x, pixel_y, top, bottom;
  };
  const Draw draws[] = {
      {"first", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"again", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"whole pixels over", 3.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"back", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"a fraction over", 0.75f, 20, 0, 0, -INFINITY, INFINITY},
      {"back, the top lines only", 0.5f, 20, 0, 0, -INFINITY, 30},
      {"back, every line", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"another pixel offset", 0.5f, 20, 0.3f, -0.25f, -INFINITY, INFINITY},
      {"a pixel down", 0.5f, 21, 0.3f, -0.25f, -INFINITY, INFINITY},
      {"back to the start", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
      {"and again", 0.5f, 20, 0, 0, -INFINITY, INFINITY},
  };
  const bool darken = cx_->darken;
  for (const bool dark : {false, true}) {
    clear_caches(*cx_);
    begin_paint(*cx_, cx_->paint_frame + 1);
    cx_->darken = dark;
    set_run_colors(*cx_, {0, 0, 0, 1}, spans);
    for (const Draw& d : draws) {
      cx_->pixel_offset_x = d.pixel_x;
      cx_->pixel_offset_y = d.pixel_y;
      std::vector<GlyphQuad> drawn, own;
      draw_layout_glyphs(*cx_, l, d.ox, d.oy, drawn, 1, d.top, d.bottom);
      draw_layout_glyphs_uncached(*cx_, *l, d.ox, d.oy, own, 1, d.top, d.bottom);
      EXPECT_FALSE(own.empty()) << d.name;
      EXPECT_EQ(drawn, own) << d.name << " darken " << dark;
      EXPECT_EQ(own, glyph_by_glyph(*cx_, *l, d.ox, d.oy, 1, d.top, d.bottom)) << d.name;
    }
  }
  cx_->darken = darken;
  cx_->pixel_offset_x = 0;
  cx_->pixel_offset_y = 0;
}

TEST_F(Emission, InstancesAndContrast) {
  GlyphQuad q{10, 20, 7, 9, 33, 3 * 2048 + 17, 0, 0, 0};
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  auto in = glyph_instance(q, *cx_, nullptr, {1, 1, 1, 1}, clip, {0, 0, 0, 0}, clip);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->params.y, 2);
  EXPECT_EQ(in->params.z, 3);
  EXPECT_EQ(in->uv.x, 33);
  EXPECT_EQ(in->uv.y, 17);
  EXPECT_EQ(in->params.w, 1.0f);
  EXPECT_NEAR(contrast_exponent(true, {1, 1, 1, 1}), 0.45f, 1e-6);
  EXPECT_NEAR(contrast_exponent(true, {0, 0, 0, 1}), 1.12f, 1e-6);
  EXPECT_EQ(contrast_exponent(true, {1, 1, 1, 0}), 1.0f);
  q.image = 1;
  EXPECT_FALSE(glyph_instance(q, *cx_, nullptr, {1, 1, 1, 1}, clip, {0, 0, 0, 0}, clip));
  TextSpan red;
  red.color = Color{1, 1, 1, 1};
  TextSpan plain;
  set_run_colors(*cx_, {0, 0, 0, 1}, std::vector{red, plain});
  EXPECT_EQ(cx_->contrast_classes, (std::vector<std::uint8_t>{0, 4, 0}));
  EXPECT_EQ(cx_->luminance_levels, (std::vector<std::uint8_t>{0, 7, 0}));
  // Spans that repeat a colour, with plain and other colours between them, each get
  // the class and level of their own colour.
  TextSpan grey;
  grey.color = Color{0.5f, 0.5f, 0.5f, 1};
  const Color base{0.2f, 0.6f, 0.3f, 1};
  const std::vector<TextSpan> spans{red, red, plain, grey, grey, red, plain, red};
  set_run_colors(*cx_, base, spans);
  ASSERT_EQ(cx_->contrast_classes.size(), spans.size() + 1);
  ASSERT_EQ(cx_->luminance_levels.size(), spans.size() + 1);
  EXPECT_EQ(cx_->contrast_classes[0], contrast_class(base));
  EXPECT_EQ(cx_->luminance_levels[0], luminance_level(base));
  EXPECT_NE(luminance_level(*grey.color), luminance_level(*red.color));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Color own = spans[i].color.value_or(base);
    EXPECT_EQ(cx_->contrast_classes[i + 1], contrast_class(own)) << i;
    EXPECT_EQ(cx_->luminance_levels[i + 1], luminance_level(own)) << i;
  }
}

// One instancer serves a whole text: its packed fades and the exponent it keeps for a run
// of one colour must give, glyph after glyph, the very bytes each glyph makes alone,
// through colour changes, repeats, colours equal but for their bits, and colour images.
TEST_F(Emission, OneInstancerPerTextMakesWhatEachGlyphMakesAlone) {
  const float nan = std::nanf("");
  struct Clip {
    draw::Vec4 clip;
    std::array<float, 4> fades;
    draw::Vec4 origin;
  };
  const Clip clips[] = {{draw::CLIP_UNBOUNDED, {0, 0, 0, 0}, draw::CLIP_UNBOUNDED},
                        {{0, 0, 100, 50}, {2, 0, 3, 1}, {1, 1, 99, 49}},
                        {{-5, 10, 40, 12}, {0, 4, 0, 0}, {-5, 10, 40, 12}}};
  const std::vector<std::pair<GlyphQuad, Color>> glyphs = {
      {{10, 20, 7, 9, 33, 17, 0, 0, 0}, {0, 0, 0, 1}},
      {{17, 20, 6, 9, 40, 17, 1, 0, 0}, {0, 0, 0, 1}},            // the same colour again
      {{23, 20, 6, 9, 47, 3 * 2048 + 5, 2, 0, 1}, {1, 1, 1, 1}},  // another page and colour
      {{29, 20, 6, 9, 52, 17, 3, 0, 0}, {0, 0, 0, 1}},            // back to the first
      {{35, 20, 6, 9, 52, 17, 4, 0, 0}, {-0.0f, 0, 0, 1}},        // equal to it, not in its bits
      {{41, 20, 6, 9, 52, 17, 5, 0, 0}, {0.5f, 0.5f, 0.5f, 0}},   // no alpha
      {{47, 20, 6, 9, 52, 17, 6, 0, 0}, {nan, 0.2f, 0.1f, 1}},
      {{53, 20, 6, 9, 52, 17, 7, 0, 0}, {nan, 0.2f, 0.1f, 1}},
      {{59, 20, 8, 8, 0, 0, 8, 1, 0}, {0.3f, 0.2f, 0.1f, 0.5f}},  // a colour image, with no store
      {{67, 20, 6, 9, 52, 17, 9, 0, 0}, {0.3f, 0.2f, 0.1f, 0.5f}},
  };
  const bool adaptive_before = cx_->adaptive_contrast;
  for (const bool adaptive : {false, true}) {
    cx_->adaptive_contrast = adaptive;
    for (const Clip& c : clips) {
      GlyphInstancer instance(*cx_, nullptr, c.clip, c.fades, c.origin);
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto& [q, colour] = glyphs[i];
        const auto got = instance(q, colour);
        const auto alone = glyph_instance(q, *cx_, nullptr, colour, c.clip, c.fades, c.origin);
        ASSERT_EQ(got.has_value(), alone.has_value()) << adaptive << " " << i;
        if (got) {
          EXPECT_EQ(std::memcmp(&*got, &*alone, sizeof(draw::Instance)), 0) << adaptive << " " << i;
        }
      }
    }
  }
  cx_->adaptive_contrast = adaptive_before;
}

// Classes kept by a text's painter are taken only for the spans and base colour they
// were made from: each call must leave the context as reading the spans afresh does.
TEST_F(Emission, KeptRunColoursAreTakenOnlyForTheirSpansAndBase) {
  TextSpan white, grey, plain;
  white.color = Color{1, 1, 1, 1};
  grey.color = Color{0.5f, 0.5f, 0.5f, 1};
  const std::vector<TextSpan> first{white, plain, grey, white};
  const std::vector<TextSpan> second{plain, grey, grey};
  const Color ink{0, 0, 0, 1}, pale{0.9f, 0.9f, 0.9f, 1};
  struct Step {
    const char* name;
    const std::vector<TextSpan>* spans;
    Color base;
    std::uint64_t serial;
  };
  // Each step follows the ones before it with one kept record.
  const Step steps[] = {
      {"first made", &first, ink, 1},
      {"taken again", &first, ink, 1},
      {"another base", &first, pale, 1},
      {"base as before", &first, ink, 1},
      {"other spans, a new number", &second, ink, 2},
      {"a count that does not fit", &first, ink, 2},
      {"back to the first spans", &first, ink, 3},
      {"equal base, other bits", &first, Color{-0.0f, 0, 0, 1}, 3},
  };
  RunColours kept;
  for (const Step& s : steps) {
    // Another text painted between: the context's lists hold its classes.
    set_run_colors(*cx_, pale, std::vector{grey});
    set_run_colors(*cx_, s.base, *s.spans, kept, s.serial);
    const std::vector<std::uint8_t> classes = cx_->contrast_classes, levels = cx_->luminance_levels;
    set_run_colors(*cx_, s.base, *s.spans);
    EXPECT_EQ(classes, cx_->contrast_classes) << s.name;
    EXPECT_EQ(levels, cx_->luminance_levels) << s.name;
    EXPECT_EQ(kept.classes, cx_->contrast_classes) << s.name;
  }
}

// Classes made ahead of the paint are those the paint would make and keep for the same
// spans and base, and the size found with them is the largest the spans set: the paint in
// that base takes them as made, one in another base makes its own.
TEST_F(Emission, RunColoursMadeAheadAreThoseThePaintMakes) {
  const auto span = [](std::optional<Color> colour, std::optional<float> size) {
    TextSpan s;
    s.color = colour;
    s.size = size;
    return s;
  };
  const Color white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1}, ink{0, 0, 0, 1}, pale{0.9f, 0.9f, 0.9f, 1};
  struct Case {
    const char* name;
    std::vector<TextSpan> spans;
    Color base;
  };
  const Case cases[] = {
      {"no spans", {}, ink},
      {"no colour, no size", {span(std::nullopt, std::nullopt), span(std::nullopt, std::nullopt)}, ink},
      {"colours in rows", {span(white, std::nullopt), span(white, std::nullopt), span(grey, std::nullopt)}, pale},
      {"colours between plain spans", {span(white, 12), span(std::nullopt, std::nullopt), span(white, 30)}, ink},
      {"the tallest first", {span(grey, 40), span(std::nullopt, 8), span(white, 39.5f)}, grey},
      {"one size, below the base size", {span(std::nullopt, std::nullopt), span(grey, 0.5f)}, white},
  };
  std::uint64_t serial = 0;
  for (const Case& c : cases) {
    RunColours kept;
    const std::optional<float> tallest = keep_run_colors(c.base, c.spans, kept, ++serial);
    std::optional<float> folded;
    for (const TextSpan& s : c.spans) {
      if (s.size) folded = std::max(folded.value_or(*s.size), *s.size);
    }
    EXPECT_EQ(tallest, folded) << c.name;
    set_run_colors(*cx_, c.base, c.spans);
    const std::vector<std::uint8_t> classes = cx_->contrast_classes, levels = cx_->luminance_levels;
    EXPECT_EQ(kept.classes, classes) << c.name;
    EXPECT_EQ(kept.levels, levels) << c.name;
    for (const Color& base : {c.base, white, ink}) {
      // Another text painted between: the context's lists hold its classes.
      set_run_colors(*cx_, pale, std::vector{span(grey, std::nullopt)});
      RunColours painted = kept;
      set_run_colors(*cx_, base, c.spans, painted, serial);
      const std::vector<std::uint8_t> taken = cx_->contrast_classes, taken_levels = cx_->luminance_levels;
      set_run_colors(*cx_, base, c.spans);
      EXPECT_EQ(taken, cx_->contrast_classes) << c.name;
      EXPECT_EQ(taken_levels, cx_->luminance_levels) << c.name;
    }
  }
}

TEST(Raster, CoverageRules) {
  using namespace outline;
  auto square = [](double x0, double y0, double x1, double y1, bool reverse) {
    Path p = {{Verb::move, {Point{x0, y0}}}};
    if (!reverse) {
      p.push_back({Verb::line, {Point{x1, y0}}});
      p.push_back({Verb::line, {Point{x1, y1}}});
      p.push_back({Verb::line, {Point{x0, y1}}});
    } else {
      p.push_back({Verb::line, {Point{x0, y1}}});
      p.push_back({Verb::line, {Point{x1, y1}}});
      p.push_back({Verb::line, {Point{x1, y0}}});
    }
    p.push_back({Verb::close, {}});
    return p;
  };
  Path two = square(0, 0, 8, 8, false);
  Path inner = square(2, 2, 6, 6, false);
  two.insert(two.end(), inner.begin(), inner.end());
  auto nz = raster::fill_canvas(two, raster::FillRule::nonzero, 8, 8);
  auto eo = raster::fill_canvas(two, raster::FillRule::evenodd, 8, 8);
  EXPECT_EQ(nz[3 * 8 + 3], 255);
  EXPECT_EQ(eo[3 * 8 + 3], 0);
  EXPECT_EQ(eo[0], 255);
  auto half = raster::fill_canvas(square(0, 0, 2.5, 1, false), raster::FillRule::nonzero, 4, 1);
  EXPECT_EQ(half[1], 255);
  EXPECT_NEAR(half[2], 128, 1);
  EXPECT_EQ(half[3], 0);
  // A stroke of width 2 along a line covers one pixel on each side.
  Path line = {{Verb::move, {Point{0, 4}}}, {Verb::line, {Point{8, 4}}}};
  auto stroked = raster::fill_canvas(raster::stroke(line, {2, raster::Cap::butt, raster::Join::miter, 4}),
                                     raster::FillRule::nonzero, 8, 8);
  EXPECT_EQ(stroked[3 * 8 + 4], 255);
  EXPECT_EQ(stroked[4 * 8 + 4], 255);
  EXPECT_EQ(stroked[2 * 8 + 4], 0);
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

TEST_F(Emission, PaintUpkeepTrimsGlyphCacheOldestFirst) {
  TextStyle style;
  begin_paint(*cx_, 0);
  std::vector<base::Rc<TextLayout>> held;
  std::vector<GlyphQuad> quads;
  for (int i = 0; i < 5000; ++i) {
    // The first layout is the oldest of all, the rest of the first half older
    // than the second: entries of one paint go in no particular order.
    if (i == 1) begin_paint(*cx_, 1);
    if (i == 2500) begin_paint(*cx_, 2);
    held.push_back(layout_plain(*cx_, std::to_string(i), {}, style, 0, 1, unbounded));
    draw_layout_glyphs(*cx_, held.back(), 0, 0, quads, 1, -INFINITY, INFINITY);
    quads.clear();
  }
  ASSERT_GE(layout_glyph_cache_size(*cx_), 5000u);
  begin_paint(*cx_, 3);
  EXPECT_EQ(layout_glyph_cache_size(*cx_), 3072u);
  // The newest entries survived: the last layout is drawn from its entry.
  auto allocations = cx_->atlas.allocations;
  draw_layout_glyphs(*cx_, held.back(), 0, 0, quads, 1, -INFINITY, INFINITY);
  EXPECT_EQ(cx_->atlas.allocations, allocations);
  EXPECT_EQ(layout_glyph_cache_size(*cx_), 3072u);
  // The oldest went: the first layout needs a new entry.
  draw_layout_glyphs(*cx_, held.front(), 0, 0, quads, 1, -INFINITY, INFINITY);
  EXPECT_EQ(layout_glyph_cache_size(*cx_), 3073u);
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

TEST_F(Emission, VerticalSnappingPutsTheCapHeightOnARow) {
  RunFont f = font_of("DejaVu Sans", 12);
  auto top_row_peak = [&](bool hint) {
    glyph_cache::ScalerContext scaler;
    GlyphAtlas atlas;
    glyph_cache::GlyphRequest req{f.blob, f.index, {}, 0, 0, 12, 0, 0, static_cast<std::uint16_t>(glyph(f, 'H')), 0};
    auto r = glyph_cache::rasterize({false, true, hint}, scaler, atlas, req);
    const auto& slot = std::get<AtlasSlot>(r);
    const auto& px = atlas.page(0).pixels;
    auto row_peak = [&](std::uint32_t row) {
      int peak = 0;
      for (std::uint32_t x = 0; x < slot.width; ++x) {
        peak = std::max<int>(peak, px[std::size_t(slot.y + row) * page_side + slot.x + x]);
      }
      return peak;
    };
    // The top row against the stem rows below it.
    return std::pair(row_peak(0), row_peak(1));
  };
  auto [plain_top, plain_stem] = top_row_peak(false);
  auto [snapped_top, snapped_stem] = top_row_peak(true);
  // The flat tops of H's stems: a partly covered row unsnapped, a full row once snapped.
  EXPECT_GE(snapped_top, snapped_stem - 3);
  EXPECT_LT(plain_top, plain_stem * 0.85);
}

}  // namespace
}  // namespace kelp::text
