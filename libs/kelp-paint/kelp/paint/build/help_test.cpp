/*
 * Checks help from hover to painted bubble: cutting rects, collecting labels, timing, splitting,
 * placing and painting. Frame holds a small tree with its regions, and Clock runs help_step on it
 * at chosen times, keeping state, pointer and wake-ups between calls. FixedText stands in for real
 * text layout with sizes computed from byte counts, so the expected positions can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/paint/build/help_bubble.h"
#include "kelp/paint/build/help_labels.h"
#include "kelp/paint/build/help_timing.h"
#include "kelp/paint/build/measure_labels.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A panel (0) with help, a button inside it (1), a popover (2) painted above it.
struct Frame {
  commit::FlatList nodes;
  commit::IdIndex index;
  Regions regions;

  Frame() {
    add(1, std::nullopt, "app/panel", "Panel help");
    add(2, 0, "app/panel/button", std::nullopt);
    // The literal is split because a hex escape takes in all hex digits that follow, and the C of
    // Ctrl is one.
    add(3, std::nullopt, "app/popover", "Pop\x1f" "Ctrl\x1f" "P");
    // Panel: help region 0..100 x 0..100; button hit region inside; popover on the right.
    regions.help.push_back({.rect = {0, 0, 100, 100}, .node = 1, .hits_before = 0});
    // The panel's region has hits_before 0, so both hits count as painted after it.
    regions.hits.push_back({.node = 2, .rect = {10, 10, 30, 30}});
    regions.hits.push_back({.node = 3, .rect = {60, 0, 100, 100}});
  }
  void add(commit::NodeId id, std::optional<std::uint32_t> parent, std::string key, std::optional<std::string> help) {
    FlatNode n;
    n.id = id;
    n.parent = parent;
    n.key_path = std::move(key);
    // A node added without help gets no decoration at all, which help_text_of also has to cope
    // with.
    if (help) {
      paint_mut(n).decoration = el::Rc<el::Decoration>::make({});
      paint_mut(n).decoration.make_mut().help = std::move(help);
    }
    index[id] = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(std::move(n));
  }
  // No mask, exit test or turned bounds are set, so no node is excluded through them and rects are
  // used as they are. The lookup refers to this frame's nodes and index and must not outlive them.
  HelpLookup lookup() const { return {.nodes = nodes, .index_of = &index}; }
};

TEST(RectSubtract, BandsAroundACut) {
  EXPECT_EQ(rect_subtract({0, 0, 10, 10}, {20, 20, 30, 30}), (std::vector<Vec4>{{0, 0, 10, 10}}));
  // A cut equal to the rect leaves all four bands empty.
  EXPECT_EQ(rect_subtract({0, 0, 10, 10}, {0, 0, 10, 10}), std::vector<Vec4>{});
  EXPECT_EQ(rect_subtract({0, 0, 10, 10}, {3, 3, 6, 6}),
            (std::vector<Vec4>{{0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6}, {6, 3, 10, 6}}));
}

TEST(HelpLabels, UncoveredPartsOfEachRegion) {
  Frame f;
  // The popover has a help text but no help region here, so it gives no label of its own.
  const auto labels = help_labels(f.regions, f.lookup());
  // The own button cuts nothing; the popover covers the right part.
  ASSERT_EQ(labels.size(), 1u);
  // The popover's hit starts at x = 60, so only the left band of the panel is left.
  EXPECT_EQ(labels[0].rect, (Vec4{0, 0, 60, 100}));
  EXPECT_EQ(labels[0].text, "Panel help");
  // A link help text with separators runs title and body together.
  Frame g;
  g.nodes[2].text = el::Rc<el::TextBody>::make(el::TextBody(std::string("Read the guide")));
  // \037 is the same separator in octal. An octal escape ends after three digits, so the B can
  // follow directly.
  g.nodes[2].text.make_mut().links.push_back({.details = el::LinkDetails{.tooltip = "Title\037Body"}});
  // hits_before equals the number of hits, so nothing can cut this region.
  g.regions.help.push_back({.rect = {60, 0, 100, 50}, .node = 3, .hits_before = 2, .kind = HelpKind::Link});
  const auto more = help_labels(g.regions, g.lookup());
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[1].text, "TitleBody");
}

struct Clock {
  Frame f;
  HelpState state;
  std::vector<double> wakes;
  // Inside the panel, but clear of both the button and the popover.
  PointerState pointer{.position = std::array<float, 2>{40, 50}};
  std::optional<DueHelp> at(double now, double grace = 0) {
    const HelpTiming t{.now = now,
                       .grace = grace,
                       .window_w = 200,
                       .window_h = 200,
                       .find_visible = [this](const std::string& key) -> std::optional<std::size_t> {
                         // The first node with the key wins, and its flat index is returned.
                         for (std::size_t i = 0; i < f.nodes.size(); ++i) {
                           if (f.nodes[i].key_path == key) return i;
                         }
                         return std::nullopt;
                       }};
    return help_step(state, f.regions, f.lookup(), pointer, t, wakes);
  }
};

TEST(HelpTiming, ShownAfterTheDelayWithOneWakeUp) {
  Clock c;
  EXPECT_FALSE(c.at(10.0));
  EXPECT_FALSE(c.at(10.2));
  // Two calls before the bubble is due ask for one wake-up only, at 10.0 plus the delay of 0.5.
  EXPECT_EQ(c.wakes, (std::vector<double>{10.5}));
  // Half a microsecond early still counts as due, so a wake-up that fires a touch too soon is not
  // wasted.
  const auto due = c.at(10.4999995);
  ASSERT_TRUE(due);
  // The result is a flat index and not a node id: 0 is the panel, whose id is 1.
  EXPECT_EQ(due->node, 0u);
  EXPECT_EQ(c.wakes.size(), 1u);
}

TEST(HelpTiming, MovingRestartsPressDismissesAndOcclusionHides) {
  Clock c;
  // The first call only starts the stay, so its result is ignored.
  c.at(0);
  c.pointer.position = std::array<float, 2>{45, 55};  // same region: keeps its start
  EXPECT_TRUE(c.at(0.5));
  c.pointer.primary_pressed = true;  // a held button: no target
  EXPECT_FALSE(c.at(0.6));
  c.pointer.primary_pressed = false;
  EXPECT_FALSE(c.at(0.7));  // a new stay starts over
  // Half a second after the new stay began at 0.7, not after the first one.
  EXPECT_TRUE(c.at(1.2));
  c.state.dismissed = true;  // as input sets it
  // The pointer has not moved, yet the dismissal alone hides the bubble.
  EXPECT_FALSE(c.at(1.3));
  // Over the popover, a later hit region of another element: no bubble.
  Clock d;
  // The popover is not a descendant of the panel, so its hit region blocks the panel's help.
  d.pointer.position = std::array<float, 2>{80, 50};
  d.at(0);
  EXPECT_FALSE(d.at(1));
  // Over its own button: the bubble still shows.
  Clock e;
  // The button's parent is the panel, so its later hit region does not count as cover.
  e.pointer.position = std::array<float, 2>{20, 20};
  e.at(0);
  EXPECT_TRUE(e.at(0.5));
}

TEST(HelpTiming, GraceShowsANeighbourAtOnce) {
  Clock c;
  // Borders the panel at x = 100, and no hit region comes after it.
  c.f.regions.help.push_back({.rect = {100, 0, 200, 100}, .node = 3, .hits_before = 2});
  c.at(0);
  ASSERT_TRUE(c.at(0.5));
  // help_step is given this by hand because no bubble is painted here; the grace applies after a
  // bubble was shown.
  c.state.shown = ShownHelp{.text = "Panel help"};  // as the bubble records it
  c.pointer.position = std::array<float, 2>{150, 50};
  // The pointer has only just reached this region, so without the grace of 0.3 the delay would
  // have to run first.
  const auto now = c.at(0.7, 0.3);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->node, 2u);
}

// Text sizes as a fixed-width face would give them: 5 px a byte, 16 px a line.
struct FixedText : BubbleText {
  std::vector<std::pair<std::size_t, Vec4>> painted;
  std::map<std::size_t, Size> sizes;
  Size layout(std::size_t slot, std::string_view text, const el::TextStyle&, float scale, float) override {
    // Style and wrap width are ignored. The size is stored by slot so that paint can report it
    // together with the position.
    return sizes[slot] = {static_cast<float>(text.size()) * 5 * scale, 16 * scale};
  }
  void paint(std::size_t slot, float x, float y, const el::Color&, std::vector<Instance>&) override {
    // Records the call and adds no instances, so the output list holds boxes only.
    painted.push_back({slot, {x, y, sizes[slot].width, sizes[slot].height}});
  }
};

TEST(HelpBubble, SplitIntoLabelAndKeyChips) {
  struct Case {
    std::string text;
    HelpParts want;
  } cases[] = {
      {"Save", {"Save", {}}},
      {"Save\x1f" "Ctrl\x1fS", {"Save", {"Ctrl", "S"}}},
      {"\x1fKey", {"", {"Key"}}},
      {"Go\x1f", {"Go", {""}}},
  };
  // A leading separator gives an empty label followed by its chip, so a bubble can consist of
  // chips alone.
  for (const Case& c : cases) {
    const HelpParts p = split_help(c.text, false);
    EXPECT_EQ(p.label, c.want.label);
    EXPECT_EQ(p.chips, c.want.chips);
  }
  EXPECT_EQ(split_help("a\x1f" "ctrl", true).chips[0], "CTRL");
}

TEST(HelpBubble, SizeAndPlacementBesideTheTarget) {
  const HelpStyle st = default_help_style(false);
  // The bubble is 80 by 24. Below: x = 150 - 40 and y = 120 + 6. Near the bottom, 401 + 24 passes
  // 396, so it flips to 380 - 6 - 24 = 350. Preferring above uses the smaller gap, 100 - 4 - 24 =
  // 72; from 20 that gives -8, so it goes to 40 + 6 instead. In the last case the centred x is -65
  // and is moved to 4.
  struct Case {
    const char* what;
    BubbleAnchor anchor;
    float x, y;
  } cases[] = {
      {"below the target", {{100, 100, 200, 120}}, 110, 126},
      {"near the bottom: above, at the gap", {{100, 380, 200, 395}}, 110, 350},
      {"prefers above", {{100, 100, 200, 120}, true}, 110, 72},
      {"prefers above but too close to the top", {{100, 20, 200, 40}, true}, 110, 46},
      {"clamped to the margin", {{-50, 100, 0, 120}}, 4, 126},
  };
  for (const Case& c : cases) {
    // A 40 point label and one 20 point chip: 2 × 7 + 40 + 20 + 6 = 80 wide, 2 × 4 + 16 = 24 high.
    const BubbleGeometry g = place_bubble(st, c.anchor, BubbleText::Size{40, 16}, {{12, 11}}, 400, 400, 1);
    EXPECT_EQ(g.w, 80) << c.what;
    EXPECT_EQ(g.h, 24) << c.what;
    EXPECT_EQ(g.x, c.x) << c.what;
    EXPECT_EQ(g.y, c.y) << c.what;
  }
  const BubbleGeometry big = place_bubble(st, {{0, 0, 10, 10}}, BubbleText::Size{900, 16}, {}, 400, 400, 1);
  // At 914 points wide the bubble cannot fit in 400, so it keeps the left margin and runs out on
  // the right.
  EXPECT_EQ(big.x, 4);
  EXPECT_EQ(big.chip_widths.size(), 0u);
  // An empty last chip is as wide as it is high.
  EXPECT_EQ(place_bubble(st, {{0, 0, 10, 10}}, std::nullopt, {{0, 11}}, 400, 400, 1).chip_widths[0], 16);
}

TEST(MeasureLabels, PaddedWidthRoundedUpAndNeverBelowTheMinimum) {
  const float nan = std::nanf("");
  // 41 / 2 = 20.5 rounds up to 21, and two paddings of 8 make 37. A NaN on either side counts as
  // not given, so the other value decides.
  struct Case {
    const char* what;
    float text_px, scale, padding, min_width, want;
  } cases[] = {
      {"41 px at scale 2 rounds up to 21 pt", 41, 2, 8, 0, 37},
      {"the minimum wins when wider", 41, 2, 8, 40, 40},
      {"a whole width is not rounded", 40, 2, 8, 0, 36},
      {"no minimum", 41, 2, 8, nan, 37},
      {"no measured width", nan, 2, 8, 40, 40},
  };
  for (const Case& c : cases) EXPECT_EQ(label_box_width(c.text_px, c.scale, c.padding, c.min_width), c.want) << c.what;

  // Each label is laid out in its own slot, unwrapped, and appended after what the list held.
  FixedText text;
  // Starts with one entry to show that measuring appends and does not clear.
  std::vector<LabelMeasure> out{{.text = {1, 1}, .width = 99}};
  const std::vector<std::string> labels{"Ctrl", "S"};
  measure_labels(text, 1, labels, el::TextStyle{}, 2, 4, 16, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].width, 99);
  EXPECT_EQ(out[1].text.width, 40);  // 4 bytes at 5 px, scale 2
  EXPECT_EQ(out[1].width, 4 + 20 + 4);
  EXPECT_EQ(out[2].width, 16) << "ceil(10 / 2) + 8 = 13 is below the minimum";
  // Slot 0 stays unused, as it is kept for the label.
  EXPECT_EQ(text.sizes.size(), 2u);
  EXPECT_TRUE(text.sizes.contains(1) && text.sizes.contains(2));
  measure_labels(text, 1, {}, el::TextStyle{}, 2, 4, 16, out);
  EXPECT_EQ(out.size(), 3u) << "an empty list appends nothing";
}

TEST(HelpBubble, PaintedBodyChipsAndText) {
  const HelpStyle st = default_help_style(false);
  FixedText text;
  std::vector<Instance> out;
  const BubbleGeometry g =
      paint_bubble(st, {{100, 100, 200, 120}}, "Save\x1fS", text, 400, 400, 2, false, out);
  // Label 20 pt, chip "S": ceil(10 / 2) + 8 = 13 → 16 (the chip height).
  EXPECT_EQ(g.w, 2 * 7 + 20 + 16 + 6);
  ASSERT_EQ(out.size(), 2u);  // body and chip box; glyphs come from the text painter
  EXPECT_EQ(out[0].rect, (Vec4{std::round(g.x * 2), std::round(g.y * 2), std::round(g.w * 2), std::round(g.h * 2)}));
  // The first value is the border: 1 point at scale 2.
  EXPECT_EQ(out[0].params, (Vec4{2, 0, 0, 1}));
  EXPECT_EQ(out[0].radii, (Vec4{10, 10, 10, 10}));
  // The chip is 16 points wide, so 32 pixels.
  EXPECT_EQ(out[1].rect.z, 32);
  // The body's left edge, 7 points of padding, then the label's 20 points and the gap of 6, all
  // doubled.
  EXPECT_EQ(out[1].rect.x, std::round(g.x * 2) + 14 + (20 + 6) * 2);
  // Label first, then the chip, each in the slot it was laid out in.
  ASSERT_EQ(text.painted.size(), 2u);
  EXPECT_EQ(text.painted[0].first, 0u);
  EXPECT_EQ(text.painted[1].first, 1u);
  std::vector<Instance> encoded;
  paint_bubble(st, {{100, 100, 200, 120}}, "Save", text, 400, 400, 1, true, encoded);
  // The light background's 0.98 becomes about 0.991 once it is sRGB-encoded.
  EXPECT_NEAR(encoded[0].fill.x, 0.991f, 0.001f);
}

}  // namespace
}  // namespace kelp::paint::build
