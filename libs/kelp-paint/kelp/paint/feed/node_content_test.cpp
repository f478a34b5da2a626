// Content painting reached through the display-list build: the build's per-node
// settlement read as content parameters, and a small laid-out view whose text, icon and
// shape come out as instances inside their nodes' boxes.
#include "kelp/paint/feed/node_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/text_body.h"
#include "kelp/el/text_pill.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/plain_content.h"
#include "kelp/paint/feed/text_flights.h"
#include "kelp/pixels/pixels.h"
#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint::feed {
namespace {

using draw::InstanceKind;

TEST(NodeContent, TheBuildsSettlementBecomesContentParameters) {
  // Fields copied straight across are compared with the context itself in the loop below. The
  // values a case spells out here are the ones content_params has to work out: whether the box is
  // scaled and by how much, and whether a caret and a turn exist.
  struct Case {
    paint::build::ContentContext context;
    bool box_scaled;
    float box_scale;
    bool caret;
    bool turn_present;
  };
  // The first case sets no travel fit, caret or sequence value, so it pins what their absence
  // gives: unscaled, scale 1, no caret, no turn. The second sets all three.
  const Case cases[] = {
      {.context = {.box = {10, 20, 50, 40},
                   .device_box = {10.3f, 20.2f, 50.1f, 40.4f},
                   .layout_size = {40, 20},
                   .radii = {1, 2, 3, -4},
                   .node_scale = 1.5f,
                   .paint_opacity = 0.5f,
                   .clip = {0, 0, 30, 30},
                   .edge_fades = {1, 0, 2, 0},
                   .hover_amount = 0.25f,
                   .base_zoom = 2,
                   .snap = true,
                   .scale_mode = paint::ScaleMotion::moving},
       .box_scaled = false, .box_scale = 1, .caret = false, .turn_present = false},
      {.context = {.sequence_value = 2.5f,
                   .travel_fit_scale = 0.5f, .travel_fit_offset = {3, 4}, .caret_rect = draw::Vec4{1, 2, 1, 14},
                   .box = {0, 0, 8, 8}, .device_box = {0, 0, 8, 8}},
       .box_scaled = true, .box_scale = 0.5f, .caret = true, .turn_present = true},
  };
  for (const Case& c : cases) {
    const paint::build::ContentContext& x = c.context;
    const paint::ContentParams p = content_params(x);
    // Both boxes hold two corners, not an origin and a size: {10, 20, 50, 40} gives x0 = 10 and y1
    // = 40, which matches the layout size of 40 by 20.
    EXPECT_EQ(p.content_box.x0, x.box.x);
    EXPECT_EQ(p.content_box.y1, x.box.w);
    EXPECT_EQ(p.sizing_box.x1, x.device_box.z);
    EXPECT_EQ(p.sizing_box.y0, x.device_box.y);
    EXPECT_EQ(p.layout_size, x.layout_size);
    EXPECT_EQ(p.radii, x.radii);
    EXPECT_EQ(p.scale, x.node_scale);
    EXPECT_EQ(p.opacity, x.paint_opacity);
    EXPECT_EQ(p.clip.clip, x.clip);
    EXPECT_EQ(p.clip.fade_widths, x.edge_fades);
    EXPECT_EQ(p.tint_blend, x.hover_amount);
    EXPECT_EQ(p.snap_text, x.snap);
    EXPECT_EQ(p.scale_mode, x.scale_mode);
    EXPECT_EQ(p.raster_scale, x.base_zoom);
    EXPECT_EQ(p.box_scaled, c.box_scaled);
    EXPECT_EQ(p.box_scale, c.box_scale);
    EXPECT_EQ(p.box_offset, x.travel_fit_offset);
    EXPECT_EQ(p.caret_visible, c.caret);
    EXPECT_EQ(p.turn_present, c.turn_present);
    // The turn is read only where one is present; a case without a sequence value makes no promise
    // about what the field holds.
    if (c.turn_present) {
      EXPECT_EQ(p.turn, 2.5f);  // the loop's value: a spin's turn in radians
    }
    if (c.caret) {
      EXPECT_EQ(p.caret_rect, (std::array<float, 4>{1, 2, 1, 14}));
    }
  }
}

// The node list and the motion scene describe the same nodes and are matched by id, so both are
// filled together in add.
struct View {
  commit::FlatList nodes;
  kelp_motion::Scene scene;

  // `parent` is an index into `nodes`, not an id. The returned reference points into contiguous
  // storage that the next add may move, so finish with a node before adding another.
  commit::FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    commit::FlatNode n;
    n.id = id;
    n.parent = parent;
    n.rect = rect;
    nodes.push_back(std::move(n));
    // The scene takes an origin and a size where the node has corners: {10, 10, 110, 30} goes in
    // as {10, 10, 100, 20}.
    scene.insert(id, {.rect = {rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0}}, false, 0);
    return nodes.back();
  }
  static el::Decoration& decoration(commit::FlatNode& n) {
    // An empty decoration is made only on the first call, so a second call for the same node, as
    // for the icon's tint, keeps what the first one set.
    if (!paint_of(n).decoration) paint_mut(n).decoration = el::Rc<el::Decoration>::make({});
    return paint_mut(n).decoration.make_mut();
  }
};

// `rect` is an origin and a size in device pixels, `box` two corners in layout units. One device
// pixel of slack is allowed on each side: the label's box {10, 10, 110, 30} at scale 2 accepts x
// from 19 to 221 and y from 19 to 61.
bool inside(const draw::Vec4& rect, const commit::Rect& box, float scale) {
  return rect.x >= box.x0 * scale - 1 && rect.y >= box.y0 * scale - 1 && rect.x + rect.z <= box.x1 * scale + 1 &&
         rect.y + rect.w <= box.y1 * scale + 1;
}

TEST(NodeContent, TextIconAndShapeOfLaidOutNodesAreEmittedInTheBuild) {
  static const text::IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  // The text layout, the content frame and the build all take this one value; the expected device
  // rects hold only while the three agree.
  constexpr float scale = 2;
  text::TextCx cx({}, "Inter", "Inter");
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  // The parent is 0 because the root, id 1, sits at index 0. The label, id 2, is therefore
  // `nodes[1]` in the checks below.
  commit::FlatNode& label = v.add(2, 0, {10, 10, 110, 30});
  label.text = el::Rc<el::TextBody>::make(el::TextBody("Hello"));
  label.text.make_mut().color = {0, 0, 0, 1};
  text::TextStyle style;
  style.font_size = 13;
  label.text_layout = text::layout_plain(cx, "Hello", {}, style, 0, scale, text::unbounded);
  commit::FlatNode& icon = v.add(3, 0, {120, 10, 136, 26});
  View::decoration(icon).icon = &square;
  View::decoration(icon).icon_tint = {0, 0, 1, 1};
  commit::FlatNode& drawing = v.add(4, 0, {10, 50, 60, 90});
  // The points are relative to the node's own box: (5, 5) in a box that starts at (10, 50) lands
  // inside it, which the stroke check below relies on.
  View::decoration(drawing).shape =
      el::Rc<el::Shape>::make(el::Shape{}.stroke({{5, 5}, {15, 15}}, false, false, {1, 0, 0, 1}, 2));
  v.scene.rebuild_order();
  v.scene.resolve();

  NodeContent content(v.nodes, {.device_scale = scale, .text = &cx});
  paint::build::PaintTables t;
  paint::build::build(
      {.nodes = v.nodes, .scene = &v.scene, .scale = scale, .viewport = {200, 100}, .content = &content}, t);

  std::size_t glyphs = 0, icons = 0, strokes = 0;
  for (const draw::Instance& in : t.list.instances) {
    const int kind = draw::kind_of(in);
    // Letters and icons share the Glyph kind, so blue tells them apart: the label is black (blue
    // 0) and the icon's tint is {0, 0, 1, 1}.
    if (kind == static_cast<int>(InstanceKind::Glyph) && in.fill.z < 0.5f) {
      ++glyphs;
      EXPECT_TRUE(inside(in.rect, v.nodes[1].rect, scale));
    } else if (kind == static_cast<int>(InstanceKind::Glyph)) {
      ++icons;
      // The icon fills its box exactly: {120, 10, 136, 26} at scale 2 becomes origin (240, 20) and
      // size 32 by 32.
      EXPECT_EQ(in.rect, (draw::Vec4{240, 20, 32, 32}));
    } else if (kind == static_cast<int>(InstanceKind::Stroke)) {
      ++strokes;
      EXPECT_TRUE(inside(in.rect, v.nodes[3].rect, scale));
    }
  }
  EXPECT_EQ(glyphs, 5u);
  EXPECT_EQ(content.glyph_count(), 5u);
  EXPECT_EQ(icons, 1u);
  // How many instances one stroke is cut into is left open; the test asks only that it shows up.
  EXPECT_GE(strokes, 1u);
  // The build counts the glyphs drawn, not the icon or the strokes.
  EXPECT_EQ(t.cached_instances, glyphs);
}

// A text painted again takes its marks, pills, blocks and span colour classes from what
// the painter read before only while its record, layout and shortening are those they
// were read from: over a run of records and layouts, each paint of one painter makes,
// byte for byte, what a fresh painter makes.
TEST(NodeContent, ATextPaintedAgainMakesWhatAFreshPainterMakes) {
  static const text::IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  text::TextCx cx({}, "Inter", "Inter");
  text::set_render_mode(cx, 0);  // darkened stems: a glyph's mask follows its span's colour class
  const std::string words = "see pill here and then some more words";
  // The values that differ from step to step. Text, base colour and mark range stay fixed, so a
  // changed result can be traced to one of these.
  struct Record {
    el::Color span_colour;
    std::uint32_t pill_start;
    el::Color mark_fill;
    std::optional<float> span_size;
    std::shared_ptr<pixels::Pixels> picture;  // of a second pill, filled between paints
  };
  // A new record is made on every call, even for equal values. The "an equal record" step depends
  // on this: same contents, different record.
  const auto body_of = [&](const Record& r) {
    el::TextBody b(words);
    b.color = {0, 0, 0, 1};
    // Ends are exclusive. In `words`, 0 to 3 is "see" and 14 to 17 is "and"; the pill covers
    // "pill" at 4 or "here" at 9, the mark covers "then", and the second pill covers "some".
    b.spans = {{.color = r.span_colour, .start = 0, .end = 3}, {.size = r.span_size, .start = 14, .end = 17}};
    b.pills = {{.start = r.pill_start, .end = r.pill_start + 4, .icon = &square}};
    if (r.picture) {
      b.pills.push_back({.start = 23, .end = 27, .icon = &square, .picture = el::PillPicture{.pixels = r.picture}});
    }
    b.marks = {{.fill = r.mark_fill, .start = 18, .end = 22}};
    return el::Rc<el::TextBody>::make(std::move(b));
  };
  text::TextStyle style;
  style.font_size = 14;
  std::vector<std::vector<text::InlineObject>> rooms;  // kept while their layouts are drawn
  const auto layout_of = [&](const el::Rc<el::TextBody>& b, float width) {
    // Growing the outer list moves the inner vectors, but their elements stay where they are, so a
    // view of an earlier entry stays valid.
    rooms.push_back(el::pill_objects(b->pills));
    return text::layout(cx, {.text = b->text,
                             .spans = b->spans,
                             .scale = 1,
                             .max_width = width,
                             .inline_objects = rooms.back(),
                             .style = &style,
                             .wrap = 1});
  };
  const Record plain{.span_colour = {1, 1, 1, 1}, .pill_start = 4, .mark_fill = {0, 1, 0, 0.5f}};
  // This record and the three after it each copy the one before and change a single field, so
  // consecutive steps over them test one kind of change at a time.
  Record recoloured = plain;
  recoloured.span_colour = {0.1f, 0.1f, 0.1f, 1};
  Record moved = recoloured;
  moved.pill_start = 9;
  Record refilled = moved;
  refilled.mark_fill = {1, 0, 0, 0.5f};
  Record sized = refilled;
  sized.span_size = 30;
  const el::Rc<el::TextBody> first = body_of(plain), equal = body_of(plain), other = body_of(recoloured);
  const el::Rc<el::TextBody> pill = body_of(moved), fill = body_of(refilled), tall = body_of(sized);
  Record pictured = plain;
  // The record made from this shares the pixels rather than copying them, so filling them later
  // changes the drawing while the record itself stays the same.
  pictured.picture = std::make_shared<pixels::Pixels>();
  const el::Rc<el::TextBody> picture = body_of(pictured);
  // Layouts that appear in more than one step are made once and named. Laying the text out again
  // would give a new layout, and "the same record again" would no longer test an unchanged pair.
  const base::Rc<text::ParaLayout> other_layout = layout_of(other, 400), picture_layout = layout_of(picture, 400);
  const base::Rc<text::ParaLayout> first_wide = layout_of(first, 400), first_narrow = layout_of(first, 120);
  struct Step {
    const char* name;
    el::Rc<el::TextBody> body;
    base::Rc<text::ParaLayout> layout;
  };
  // The order matters: the reused painter enters each step with what it read in the step before.
  // The last two rows keep one record and swap its layout from 120 wide back to 400, so the layout
  // alone has to trigger a new read.
  const Step steps[] = {
      {"first paint", first, first_wide},
      {"the same record again", first, first_wide},
      {"an equal record", equal, layout_of(equal, 400)},
      {"a span's colour", other, other_layout},
      {"the same record again", other, other_layout},
      {"a pill moved", pill, layout_of(pill, 400)},
      {"a mark's fill", fill, layout_of(fill, 400)},
      {"a taller span", tall, layout_of(tall, 400)},
      {"a pill's picture still empty", picture, picture_layout},
      {"the same record, its picture filled", picture, picture_layout},
      {"the first record, rewrapped", first, first_narrow},
      {"and as first laid out", first, first_wide},
  };
  View v;
  v.add(1, std::nullopt, {0, 0, 420, 200});
  v.add(2, 0, {10, 10, 410, 190});
  v.scene.rebuild_order();
  v.scene.resolve();
  const paint::ContentFrame frame{.device_scale = 1, .text = &cx};
  // Lives across all steps and so carries over what it read, unlike the painter made afresh inside
  // the loop.
  NodeContent again;
  for (const Step& step : steps) {
    // The step is found by its name, so this text must match the table's; otherwise the picture
    // would stay empty and the step would pass without testing anything. The 16 bytes are 2 by 2
    // pixels of four bytes.
    if (std::string_view(step.name) == "the same record, its picture filled") {
      pictured.picture->set(2, 2, std::vector<std::uint8_t>(16, 255));
    }
    v.nodes[1].text = step.body;
    v.nodes[1].text_layout = step.layout;
    const auto instances = [&](NodeContent& content) {
      content.begin(v.nodes, frame);
      paint::build::PaintTables t;
      paint::build::build(
          {.nodes = v.nodes, .scene = &v.scene, .scale = 1, .viewport = {420, 200}, .content = &content}, t);
      return t.list.instances;
    };
    const std::vector<draw::Instance> kept = instances(again);
    NodeContent fresh_content;
    const std::vector<draw::Instance> fresh = instances(fresh_content);
    // A fatal check, because the memcmp below reads `kept.size()` instances from both lists and
    // would run past a shorter `fresh`.
    ASSERT_EQ(kept.size(), fresh.size()) << step.name;
    // Keeps two empty lists from passing as equal: the text has 38 characters, so more than 19
    // instances are required.
    EXPECT_GT(kept.size(), words.size() / 2) << step.name;
    EXPECT_EQ(std::memcmp(kept.data(), fresh.data(), kept.size() * sizeof(draw::Instance)), 0) << step.name;
  }
}

// A painter that answers every text by its records alone says so once per build, and
// then its per-node answer is the records' answer; with a text in flight or words
// still revealing it asks to be asked node by node.
TEST(NodeContent, TheKeepRuleAnswersAsKeepableDoes) {
  // Each node differs in one trait: plain, linked, with a pill, edited, with an image, and without
  // text. The `keeps` lists below follow this order.
  commit::FlatList nodes(6);
  const auto text = [](el::TextBody body) { return el::Rc<el::TextBody>::make(std::move(body)); };
  nodes[0].text = text(el::TextBody("plain"));
  el::TextBody linked("linked");
  linked.links.push_back({.target = "https://example.org"});
  nodes[1].text = text(std::move(linked));
  el::TextBody pilled("pilled");
  pilled.pills.push_back({.start = 0, .end = 3});
  nodes[2].text = text(std::move(pilled));
  nodes[3].text = text(el::TextBody("edited"));
  nodes[3].edit = el::Rc<el::EditField>::make({});
  nodes[4].text = text(el::TextBody("pictured"));
  paint_mut(nodes[4]).decoration = el::Rc<el::Decoration>::make({.image = el::ImageSource{.source = "a.png"}});
  // nodes[5]: no text at all
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].id = i + 1;

  // Passed as a pointer but holding no flight: the plain case shows that a flight in the list, not
  // the list's presence, changes the rule.
  TextFlights flights;
  commit::apply::motion::WordSchedules reveals;
  // Keyed by node id, so 1 is `nodes[0]`, the plain text. An entry with nothing set already counts
  // as still revealing.
  reveals[1] = {};
  struct Case {
    const char* what;
    const TextFlights* flights;
    const commit::apply::motion::WordSchedules* reveals;
    paint::build::KeepRule rule;
    std::vector<bool> keeps;
  };
  TextFlights flying;
  // No node here carries either key, yet every answer turns false, even for the node without text:
  // a flight rules out keeping for the whole frame.
  flying.start({.source = "a", .target = "b"});
  const Case cases[] = {
      {"plain frame", &flights, nullptr, paint::build::KeepRule::plain, {true, false, false, false, false, true}},
      {"a text in flight", &flying, nullptr, paint::build::KeepRule::ask, {false, false, false, false, false, false}},
      // The revealing text is the plain one; the node without text keeps.
      {"words revealing", &flights, &reveals, paint::build::KeepRule::ask, {false, false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    NodeContent content;
    content.begin(nodes, {}, nullptr, nullptr, nullptr, c.flights);
    content.read_reveals(c.reveals);
    ASSERT_EQ(content.keep_rule(), c.rule) << c.what;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const bool keeps = content.keepable(i);
      // plain_content sees just the node, so it can stand in for keepable only under the plain
      // rule; flights and reveals are beyond its reach.
      if (c.rule == paint::build::KeepRule::plain) {
        EXPECT_EQ(keeps, paint::build::plain_content(nodes[i])) << i;
      }
      EXPECT_EQ(keeps, c.keeps[i]) << c.what << " " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::paint::feed
