// Worked cases of the pure pieces: keys, cache trim, spans, colours, outline and path ops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "kelp/text/color.h"
#include "kelp/text/keys.h"
#include "kelp/text/layout_cache.h"
#include "kelp/text/outline.h"
#include "kelp/text/para.h"
#include "kelp/text/span.h"
#include "kelp/text/svg_path.h"

namespace kelp::text {
namespace {

TextSpan sp(std::uint32_t s, std::uint32_t e) {
  TextSpan x;
  x.start = s;
  x.end = e;
  return x;
}

TEST(SpanRuns, OverlapsSplitIntoMergedRuns) {
  TextSpan bold = sp(0, 10);
  bold.weight = 700;
  TextSpan red = sp(5, 15);
  red.color = Color{1, 0, 0, 1};
  auto runs = span_runs(std::vector{bold, red});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(std::pair(runs[0].start, runs[0].end), std::pair(0u, 5u));
  EXPECT_EQ(runs[0].weight, 700.0f);
  EXPECT_FALSE(runs[0].color);
  EXPECT_EQ(std::pair(runs[1].start, runs[1].end), std::pair(5u, 10u));
  EXPECT_EQ(runs[1].weight, 700.0f);
  EXPECT_TRUE(runs[1].color);
  EXPECT_EQ(std::pair(runs[2].start, runs[2].end), std::pair(10u, 15u));
  EXPECT_FALSE(runs[2].weight);
}

TEST(SpanRuns, MergingEmptyAndOverrides) {
  TextSpan a = sp(0, 5), b = sp(5, 9), c = sp(3, 3), d = sp(8, 4);
  a.weight = b.weight = 600;
  // Out of order input forces the sweep; equal styles merge, empty/reversed spans drop.
  auto runs = span_runs(std::vector{b, c, a, d});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(std::pair(runs[0].start, runs[0].end), std::pair(0u, 9u));
  a.background = b.background = Color{0, 0, 1, 1};
  a.background_padding = 1;
  b.background_padding = 2;
  EXPECT_EQ(span_runs(std::vector{b, a, c}).size(), 2u);
  TextSpan code = sp(0, 10), link = sp(2, 6);
  code.code = true;
  code.color = Color{0, 1, 0, 1};
  link.color = Color{0, 0, 1, 1};
  runs = span_runs(std::vector{code, link});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[1].code);
  EXPECT_EQ(runs[1].color, (Color{0, 0, 1, 1}));
}

// The test reads whole words and then the bytes left over: one byte outside ASCII is
// found at every position, of every length across the first two words and a tail.
TEST(Ascii, OneHighByteAnywhereIsFound) {
  for (std::size_t length = 0; length <= 19; ++length) {
    const std::string plain(length, 'a');
    EXPECT_TRUE(is_ascii(plain)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char high : {'\x80', '\xC3', '\xFF'}) {
        std::string text = plain;
        text[at] = high;
        EXPECT_FALSE(is_ascii(text)) << "length " << length << " at " << at;
      }
    }
  }
}

TEST(ScriptRuns, EmojiAndMath) {
  EXPECT_TRUE(script_runs("plain ascii").empty());
  std::string t = "a\u2764\uFE0F b \U0001D400\U0001D401 \u2102";
  auto runs = script_runs(t);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (ScriptRun{1, 7, true}));
  EXPECT_EQ(runs[1], (ScriptRun{10, 18, false}));
  EXPECT_EQ(runs[2], (ScriptRun{19, 22, false}));
}

TEST(RemapSpansElided, CutTenToTwenty) {
  struct Case {
    std::uint32_t s, e, ws, we;
  } cases[] = {{2, 12, 2, 13}, {12, 18, 13, 13}, {15, 30, 13, 23}, {25, 30, 18, 23}, {0, 5, 0, 5}};
  for (const auto& c : cases) {
    auto out = remap_spans_elided(std::vector{sp(c.s, c.e)}, 10, 20);
    EXPECT_EQ(std::pair(out[0].start, out[0].end), std::pair(c.ws, c.we)) << c.s << ".." << c.e;
  }
}

TEST(Colors, IconHexAndContrast) {
  EXPECT_EQ(icon_color_hex({1, 1, 1, 1}), "#ffffff");
  EXPECT_EQ(icon_color_hex({0, 0, 0, 1}), "#000000");
  EXPECT_EQ(icon_color_hex({0.5f, 0.5f, 0.5f, 1}), "#bcbcbc");
  EXPECT_EQ(icon_color_hex({-1, 2, 0, 1}), "#00ff00");
  EXPECT_EQ(icon_color_hex({0.5f, 0.5f, 0.5f, 0.5f}), icon_color_hex({0.5f, 0.5f, 0.5f, 1}));
  struct Case {
    float v;
    int cls, level;
  } cases[] = {{0, 0, 0}, {1, 4, 7}, {0.5f, 2, 5}, {0.125f, 1, -1}, {0.2158605f, -1, 4}};
  for (const auto& c : cases) {
    Color col{c.v, c.v, c.v, 1};
    if (c.cls >= 0) {
      EXPECT_EQ(contrast_class(col), c.cls) << c.v;
    }
    if (c.level >= 0) {
      EXPECT_EQ(luminance_level(col), c.level) << c.v;
    }
  }
  EXPECT_NEAR(darkening({}, 0, 20), 0.116, 1e-9);
  std::uint8_t four[] = {4};
  EXPECT_EQ(darkening(four, 0, 20), 0.30000001192092896);
}

TEST(Keys, LayoutKeyShortcutAndWrapNormalised) {
  TextStyle style;
  auto k = cache_key("hello", {}, style, 1, 0, 0, {});
  EXPECT_EQ(layout_key(k, 0, 100, LineAlign::Start, nullptr), k);
  EXPECT_NE(layout_key(k, 1, 100, LineAlign::Start, nullptr), k);
  EXPECT_EQ(layout_key(k, 1, 100, LineAlign::Start, nullptr), layout_key(k, 7, 100, LineAlign::Start, nullptr));
  EXPECT_NE(layout_key(k, 1, 100, LineAlign::Start, nullptr), layout_key(k, 1, 101, LineAlign::Start, nullptr));
  EXPECT_NE(cache_key("hello", {}, style, 2, 0, 0, {}), k);
  TextSpan colored = sp(0, 2);
  colored.color = Color{1, 0, 0, 1};
  TextSpan plain = sp(0, 2);
  EXPECT_EQ(style_key("hello", std::vector{colored}, style, 1, 0, 0),
            style_key("hello", std::vector{plain}, style, 1, 0, 0));
}

// Every field of a span that shaping reads moves the key, each change to a key of its own.
TEST(Keys, EachShapingFieldOfASpanMovesTheKey) {
  const TextStyle style;
  const auto key = [&](const TextSpan& span) { return style_key("hello there", std::vector{span}, style, 1, 0, 0); };
  const TextSpan base = sp(1, 4);
  const auto changed = [&](auto change) {
    TextSpan span = base;
    change(span);
    return span;
  };
  const std::vector<TextSpan> changes = {
      changed([](TextSpan& s) { s.start = 2; }),
      changed([](TextSpan& s) { s.end = 5; }),
      changed([](TextSpan& s) { s.start = 0; }),
      changed([](TextSpan& s) { s.code = true; }),
      changed([](TextSpan& s) { s.italic = true; }),
      changed([](TextSpan& s) { s.weight = 700; }),
      changed([](TextSpan& s) { s.weight = 0; }),
      changed([](TextSpan& s) { s.size = 700; }),
      changed([](TextSpan& s) { s.size = 0; }),
      changed([](TextSpan& s) {
        s.weight = 0;
        s.size = 0;
      }),
  };
  std::vector<std::uint64_t> keys = {key(base)};
  for (const TextSpan& s : changes) keys.push_back(key(s));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

struct Item {};

TEST(CacheTrim, KeepsRecentAndBudget) {
  Cache<Item> c;
  layout_cache::TrimList list;
  auto add = [&](std::uint64_t k, std::uint32_t last, std::uint32_t cost) {
    c[k] = CacheEntry<Item>{base::Rc<Item>::make(Item{}), 0, last, cost};
  };
  // Everything recent: untouched whatever the cost.
  add(1, 10, 0xFFFFFFFF);
  add(2, 9, 0xFFFFFFFF);
  layout_cache::trim(c, 10, list);
  EXPECT_EQ(c.size(), 2u);
  c.clear();
  add(1, 8, 0x300001);
  layout_cache::trim(c, 10, list);
  EXPECT_TRUE(c.empty());
  add(1, 8, 0x300000);
  layout_cache::trim(c, 10, list);
  EXPECT_EQ(c.size(), 1u);
  c.clear();
  add(2, 8, 0x200000);
  add(3, 7, 0x200000);
  add(4, 6, 0x200000);
  layout_cache::trim(c, 10, list);
  EXPECT_EQ(c.size(), 1u);
  EXPECT_TRUE(c.contains(2));
  // Ages wrap with the frame counter.
  c.clear();
  add(5, 0xFFFFFFFF, 0x400000);
  layout_cache::trim(c, 0, list);
  EXPECT_EQ(c.size(), 1u);
  layout_cache::trim(c, 1, list);
  EXPECT_TRUE(c.empty());
  // Of the oldest age kept, as many as the budget left below it holds.
  c.clear();
  add(6, 8, 0x100000);
  for (std::uint64_t k = 7; k <= 9; ++k) add(k, 7, 0x100000);
  layout_cache::trim(c, 10, list);
  EXPECT_EQ(c.size(), 3u);
  EXPECT_TRUE(c.contains(6));
  // The scratch list keeps its storage for the next trim.
  const auto* storage = list.data();
  add(7, 7, 0x100000);
  layout_cache::trim(c, 10, list);
  EXPECT_EQ(list.data(), storage);
  EXPECT_EQ(c.size(), 3u);
}

// A layout a node kept in a recent frame without looking it up counts as used then:
// of two old entries over the budget the more recently used stays, and a layout kept
// in the last two frames is not old.
TEST(CacheTrim, ALayoutKeptByANodeCountsAsUsedWhenKept) {
  struct Case {
    std::uint32_t kept_frame;  // of the layout looked up in frame 6; the other, in frame 7
    bool first_stays, second_stays;
  };
  for (const Case& k : {Case{0, false, true}, Case{5, false, true}, Case{8, true, false}, Case{9, true, true}}) {
    Cache<ParaLayout> c;
    layout_cache::TrimList list;
    c[1] = CacheEntry<ParaLayout>{base::Rc<ParaLayout>::make(ParaLayout{}), 0, 6, 0x200000};
    c[2] = CacheEntry<ParaLayout>{base::Rc<ParaLayout>::make(ParaLayout{}), 0, 7, 0x200000};
    c[1].value->kept_frame = k.kept_frame;
    layout_cache::trim(c, 10, list);
    EXPECT_EQ(c.contains(1), k.first_stays) << k.kept_frame;
    EXPECT_EQ(c.contains(2), k.second_stays) << k.kept_frame;
  }
}

// The entries a trim drops leave their nodes, emptied of their values, to the spares up
// to the spares' bound; an insert of a new key then takes a kept node whole.
TEST(CacheTrim, DroppedNodesAreKeptBoundedAndTakenByTheNextInsert) {
  struct Case {
    std::uint64_t dropped;
    std::size_t kept;
  };
  using Spares = layout_cache::SpareNodes<Cache<Item>>;
  for (const Case& k : {Case{3, 3}, Case{Spares::capacity, Spares::capacity}, Case{40, Spares::capacity}}) {
    Cache<Item> c;
    layout_cache::TrimList list;
    Spares spares;
    const auto held = base::Rc<Item>::make(Item{});
    c[0] = CacheEntry<Item>{held, 0, 10, 0x400000};  // recent: stays
    for (std::uint64_t key = 1; key <= k.dropped; ++key) c[key] = CacheEntry<Item>{held, 0, 1, 0x400000};
    layout_cache::trim(c, 10, list, &spares);
    EXPECT_EQ(c.size(), 1u) << k.dropped;
    EXPECT_EQ(spares.nodes.size(), k.kept) << k.dropped;
    EXPECT_EQ(held.use_count(), 2u) << k.dropped;  // the kept nodes hold no value
    const CacheEntry<Item>* kept_entry = &spares.nodes.back().mapped();
    const CacheEntry<Item>& entry = layout_cache::put(c, 99, CacheEntry<Item>{held, 7, 10, 5}, spares);
    EXPECT_EQ(&entry, kept_entry) << k.dropped;
    EXPECT_EQ(&c.at(99), kept_entry) << k.dropped;
    EXPECT_EQ(entry.owner, 7u) << k.dropped;
    EXPECT_EQ(spares.nodes.size(), k.kept - 1) << k.dropped;
    // A present key is assigned in place, taking no kept node.
    layout_cache::put(c, 0, CacheEntry<Item>{held, 8, 10, 5}, spares);
    EXPECT_EQ(c.at(0).owner, 8u) << k.dropped;
    EXPECT_EQ(c.size(), 2u) << k.dropped;
    EXPECT_EQ(spares.nodes.size(), k.kept - 1) << k.dropped;
  }
}

using outline::Point;
using outline::Verb;

TEST(Outline, Flattening) {
  outline::Path out;
  outline::flatten_quad({0, 0}, {5, 0}, {10, 0}, 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].p[0], (Point{10, 0}));
  out.clear();
  outline::flatten_quad({0, 0}, {5, 1}, {10, 0}, 0, out);
  EXPECT_EQ(out.size(), 2u);  // second difference 2 halves to 0.5
  EXPECT_EQ(out.back().p[0], (Point{10, 0}));
  out.clear();
  outline::flatten_cubic({3, 3}, {3, 3}, {3, 3}, {3, 3}, 0, out);
  EXPECT_EQ(out.size(), 1u);
}

// Curves with control points far out of sight, or not finite, as path data can give them: each
// is still drawn as lines ending at its end point, in a few hundred lines at most rather than the
// millions that splitting to the full depth gives.
TEST(Outline, FlatteningWorkIsBoundedForFarOrBrokenPoints) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Point> curve;  // three points a quadratic, four a cubic
  };
  const Case cases[] = {
      // "h1333333333333333333333333336 8 8 S10 10 12 12" drawn at 24 px of a 16-unit icon
      {"smooth cubic back from far right", {{2e27, 4.5}, {2e27, 4.5}, {15, 15}, {18, 18}}},
      {"cubic looping far out and back", {{0, 0}, {1e20, -1e20}, {-1e20, 1e20}, {24, 24}}},
      {"quadratic with a far control point", {{0, 0}, {1e20, 1e20}, {24, 0}}},
      {"quadratic far out on every side", {{-1e30, -1e30}, {1e30, 1e30}, {-1e30, 1e30}}},
      {"cubic through an infinite point", {{0, 0}, {inf, 0}, {10, 10}, {20, 0}}},
      {"quadratic through a NaN point", {{0, 0}, {nan, nan}, {10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outline::Path out;
    const auto& p = c.curve;
    if (p.size() == 3)
      outline::flatten_quad(p[0], p[1], p[2], 0, out);
    else
      outline::flatten_cubic(p[0], p[1], p[2], p[3], 0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), 400u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const auto& cmd) { return cmd.verb == Verb::line; }));
    EXPECT_EQ(out.back().p[0], p.back());
  }
}

TEST(Outline, ReverseAndSplit) {
  std::vector<outline::Segment> buf = {
      {{0, 0}, {Verb::line, {Point{10, 0}}}},
      {{10, 0}, {Verb::line, {Point{10, 10}}}},
  };
  outline::Path out;
  outline::reverse_contour({10, 10}, buf, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].verb, Verb::move);
  EXPECT_EQ(out[0].p[0], (Point{10, 10}));
  EXPECT_EQ(out[1].p[0], (Point{10, 0}));
  EXPECT_EQ(out[2].p[0], (Point{0, 0}));
  EXPECT_TRUE(buf.empty());
  outline::Cubic mono{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
  EXPECT_EQ(outline::split_at_turns(mono, 1).size(), 1u);
  outline::Cubic s_shape{{{0, 0}, {1, 10}, {2, -10}, {3, 0}}};
  auto pieces = outline::split_at_turns(s_shape, 1);
  EXPECT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces.back()[3], (Point{3, 0}));
}

using svg_path::Kind;
using svg_path::Pt;

TEST(SvgPath, Commands) {
  auto p = svg_path::parse("M0 0L10 0 10 10z");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[2].kind, Kind::line);
  EXPECT_EQ(p[3].kind, Kind::close);
  p = svg_path::parse("m1 1 2 2");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].p[0], (Pt{3, 3}));
  p = svg_path::parse("M0 0 Q 5 5 10 0 T 20 0");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2].p[0], (Pt{15, -5}));
  p = svg_path::parse("M0 0 L 1e2 0");
  EXPECT_EQ(p[1].p[0], (Pt{100, 0}));
  EXPECT_EQ(svg_path::parse("M0 0 L 1e 0").size(), 1u);
  EXPECT_TRUE(svg_path::parse("L 1 1").empty());
}

TEST(SvgPath, Arcs) {
  auto p = svg_path::parse("M0 0 A 5 5 0 1 0 10 0");
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].kind, Kind::cubic);
  EXPECT_EQ(p[2].p[2], (Pt{10, 0}));
  // Sweep 0 from (0,0) to (10,0) with centre (5,0) goes through y = +5 (counter-clockwise in y-down).
  EXPECT_NEAR(p[1].p[2].x, 5, 1e-4);
  EXPECT_NEAR(std::fabs(p[1].p[2].y), 5, 1e-4);
  p = svg_path::parse("M0 0 A 0 5 0 1 0 10 0");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].kind, Kind::line);
  // Compact flags.
  p = svg_path::parse("M0 0 a1 1 0 00 1 1");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].p[2], (Pt{1, 1}));
  // A quarter circle uses the least-radial-error constant.
  std::vector<svg_path::PathElement> q;
  svg_path::arc_to(q, {10, 0}, false, true, 10, 10, 0, {0, 10});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].p[0].y, 10 * 0.5519150495529175, 1e-3);
}

}  // namespace
}  // namespace kelp::text
