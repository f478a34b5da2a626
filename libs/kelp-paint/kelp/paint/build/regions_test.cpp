#include "kelp/paint/build/regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint::build {
namespace {

TEST(Regions, PaintOrderWithHitCountsBefore) {
  Regions r;
  record_regions(r, {.node = 1, .painted = {0, 0, 100, 100}, .takes_input = true, .hit_target = true});
  record_regions(r, {.node = 2,
                     .painted = {10, 10, 50, 50},
                     .clip = Vec4{0, 0, 30, 100},
                     .takes_input = true,
                     .hit_target = true,
                     .has_help = true,
                     .drop_target = true});
  record_regions(r, {.node = 3, .painted = {60, 10, 90, 50}, .clip = Vec4{0, 0, 30, 100}, .takes_input = true,
                     .hit_target = true, .pointer_region = true, .drop_target = true, .scroll_container = true});
  record_regions(r, {.node = 4, .painted = {0, 60, 30, 90}, .clip = Vec4{0, 0, 30, 100}, .takes_input = true,
                     .scroll_container = true});
  const std::vector<HitRegion> hits{{1, {0, 0, 100, 100}}, {2, {10, 10, 30, 50}}, {3, {60, 10, 30, 50}}};
  EXPECT_EQ(r.hits, hits);  // the clipped-away node still records its (empty) region
  ASSERT_EQ(r.help.size(), 1u);
  EXPECT_EQ(r.help[0], (HelpRegion{.rect = {10, 10, 30, 50}, .node = 2, .hits_before = 1}));
  ASSERT_EQ(r.drops.size(), 1u);  // node 3's drop rect is empty
  EXPECT_EQ(r.drops[0].hits_before, 1u);
  EXPECT_TRUE(r.pointer_rects.empty());
  // Scroll containers: node 3's is clipped away; node 4's notes the three hit regions before it.
  const std::vector<ScrollRegion> scrolls{{.rect = {0, 60, 30, 90}, .node = 4, .hits_before = 3}};
  EXPECT_EQ(r.scrolls, scrolls);
}

TEST(Regions, PressedElementKeepsItsFullTarget) {
  Regions r;
  record_regions(r, {.node = 7,
                     .painted = {55, 55, 145, 145},
                     .press_scale = 0.9f,
                     .origin = {100, 100},
                     .takes_input = true,
                     .hit_target = true,
                     .has_help = true});
  EXPECT_FLOAT_EQ(r.hits[0].rect.x, 50);
  EXPECT_FLOAT_EQ(r.hits[0].rect.z, 150);
  EXPECT_EQ(r.help[0].rect, (Vec4{55, 55, 145, 145}));  // help follows what is painted
}

TEST(Regions, GateRefusesEveryKind) {
  Regions r;
  record_regions(r, {.node = 1, .painted = {0, 0, 10, 10}, .takes_input = false, .hit_target = true,
                     .has_help = true, .drop_target = true});
  EXPECT_TRUE(r.hits.empty());
  EXPECT_TRUE(r.help.empty());
  EXPECT_TRUE(r.drops.empty());
}

// A text whose only interactivity is links: one hit region per link line,
// cut by the clip, and none for the rest of the text; links with help text add
// help regions. Selectable text takes input as a whole.
TEST(Regions, LinksOfATextAreItsTargets) {
  static text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  commit::FlatNode n;
  n.rect = {0, 0, 300, 60};
  el::TextBody body("ab\ncd and more");
  body.wrap = 1;
  body.links = {{.target = "x", .range = {1, 4}},
                {.target = "y", .details = el::LinkDetails{.tooltip = "help"}, .range = {9, 13}}};
  n.text = el::Rc<el::TextBody>::make(std::move(body));
  n.text_layout = text::layout_plain(cx, n.text->text, {}, style, 1, 1.0f, 300);
  ASSERT_TRUE(is_hit_target(n));
  ASSERT_TRUE(takes_input_on_links_only(n));
  const std::vector<input::links::LinkRect> lines = input::links::link_rects(n, 1, 1, n.rect);
  ASSERT_EQ(lines.size(), 3u);  // two lines of the first link, one of the second
  // The clip ends inside the first line of the first link.
  const float cut = (lines[0].rect.x0 + lines[0].rect.x1) / 2;
  const Vec4 clip{0, 0, cut, 100};
  Regions r;
  record_regions(r, {.node = 4, .painted = {0, 0, 300, 60}, .clip = clip, .takes_input = true, .hit_target = true,
                     .linked_text = &n, .links_only = true});
  std::vector<HitRegion> want;
  for (const input::links::LinkRect& l : lines) {
    const Vec4 cut_line = intersect({l.rect.x0, l.rect.y0, l.rect.x1, l.rect.y1}, clip);
    if (!is_empty(cut_line)) want.push_back({4, cut_line});
  }
  EXPECT_EQ(r.hits, want);
  EXPECT_LT(want.size(), lines.size());  // the clip hides a line
  ASSERT_EQ(r.help.size(), 0u);          // the line of the link with help is clipped away

  Regions open;
  record_regions(open, {.node = 4, .painted = {0, 0, 300, 60}, .takes_input = true, .hit_target = true,
                        .linked_text = &n, .links_only = false});
  ASSERT_EQ(open.hits.size(), 1u);  // the whole text
  ASSERT_EQ(open.help.size(), 1u);
  EXPECT_EQ(open.help[0], (HelpRegion{.rect = {lines[2].rect.x0, lines[2].rect.y0, lines[2].rect.x1, lines[2].rect.y1},
                                      .node = 4,
                                      .hits_before = 0,
                                      .kind = HelpKind::Link,
                                      .sub_index = 1}));
}

// A long text scrolled in its clip: the hit regions of its links are those of all its
// link lines cut by the clip, while only the links on the rows the clip shows are worked
// out.
TEST(Regions, LinksOfALongTextAreWorkedOutForTheRowsShown) {
  static text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 16;
  std::string text;
  std::vector<el::TextLink> links;
  for (std::uint32_t i = 0; i < 200; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    text += "see link " + std::to_string(i) + " here\n";
    links.push_back({.target = std::to_string(i), .range = {at + 4, at + 8}});
  }
  commit::FlatNode n;
  el::TextBody body(text);
  body.wrap = 1;
  body.links = std::move(links);
  n.text = el::Rc<el::TextBody>::make(std::move(body));
  n.text_layout = text::layout_plain(cx, n.text->text, {}, style, 1, 1.0f, 300);
  n.rect = {0, -1000, 300, -1000 + n.text_layout->height};
  const std::vector<input::links::LinkRect> all = input::links::link_rects(n, 1, 1, n.rect);
  ASSERT_EQ(all.size(), 200u);
  const Vec4 clip{0, 0, 300, 100};
  const std::vector<input::links::LinkRect> shown =
      input::links::link_rects(n, 1, 1, n.rect, commit::Rect{.x0 = 0, .y0 = 0, .x1 = 300, .y1 = 100});
  EXPECT_LT(shown.size(), 20u);
  Regions r;
  record_regions(r, {.node = 4, .painted = {n.rect.x0, n.rect.y0, n.rect.x1, n.rect.y1}, .clip = clip,
                     .takes_input = true, .hit_target = true, .linked_text = &n, .links_only = true});
  std::vector<HitRegion> want;
  for (const input::links::LinkRect& l : all) {
    const Vec4 cut_line = intersect({l.rect.x0, l.rect.y0, l.rect.x1, l.rect.y1}, clip);
    if (!is_empty(cut_line)) want.push_back({4, cut_line});
  }
  ASSERT_GE(want.size(), 4u);  // the clip shows several lines
  EXPECT_EQ(r.hits, want);
}

// Help offered only while the text is cut: an elided text, or a fading text whose
// layout overflows its padded box by more than half a device pixel.
TEST(Regions, HelpOnlyWhileTheTextIsCut) {
  struct Case {
    const char* name;
    bool help = true;
    bool only_when_cut = true;
    bool elided = false;
    bool fade = true;
    float layout_width = 0;  // device pixels; 0: no layout
    bool want = false;
  };
  // A node 100 points wide with 5 points of padding each side, at device scale 2: room 180.
  const std::vector<Case> cases = {
      {.name = "no help", .help = false, .only_when_cut = false, .want = false},
      {.name = "help always", .only_when_cut = false, .want = true},
      {.name = "fits", .layout_width = 150, .want = false},
      {.name = "elided", .elided = true, .layout_width = 150, .want = true},
      {.name = "overflows by 0.6", .layout_width = 180.6f, .want = true},
      {.name = "overflows by 0.4", .layout_width = 180.4f, .want = false},
      {.name = "overflows without a fade", .fade = false, .layout_width = 300, .want = false},
      {.name = "no layout", .layout_width = 0, .want = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit::FlatNode n;
    n.rect = {0, 0, 100, 20};
    n.insets = {.left = 5, .right = 5};
    if (c.help) paint_mut(n).decoration = el::Rc<el::Decoration>::make(el::Decoration{.help = "Full title"});
    commit::visual_mut(n).access.help_only_when_truncated = c.only_when_cut;
    el::TextBody body("A long title");
    body.fade = c.fade ? 1 : 0;
    n.text = el::Rc<el::TextBody>::make(std::move(body));
    if (c.layout_width > 0) {
      text::ParaLayout layout;
      layout.width = c.layout_width;
      n.text_layout = el::Rc<text::ParaLayout>::make(std::move(layout));
    }
    if (c.elided) commit::set_text_fit(n, commit::TextCut{.start = 4, .end = 12});
    EXPECT_EQ(offers_help(n, 2), c.want);
  }
}

}  // namespace
}  // namespace kelp::paint::build
