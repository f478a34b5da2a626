// Labels painted through content painting in builds that keep their visits: a build
// after a change of anything a label's painting reads, or of the caches its glyphs were
// drawn from, draws what a build that keeps nothing draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/paint/feed/node_content.h"
#include "kelp/text/atlas.h"
#include "kelp/text/emit.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint::feed {
namespace {

// A root holding three selectable labels, laid out at the device scale.
struct Labels {
  text::TextCx cx{{}, "Inter", "Inter"};
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  float scale = 2;
  std::vector<paint::SelectedRange> selected;

  Labels() {
    add(1, std::nullopt, {0, 0, 200, 100});
    for (std::uint32_t k = 0; k < 3; ++k) {
      const float y = 10 + 24 * static_cast<float>(k);
      commit::FlatNode& label = add(2 + k, 0, {10, y, 150, y + 20});
      set_text(label, "Label " + std::to_string(k), {0.1f, 0.1f, 0.2f, 1});
    }
  }
  commit::FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    commit::FlatNode n;
    n.id = id;
    n.parent = parent;
    n.rect = rect;
    nodes.push_back(std::move(n));
    scene.insert(id, {.rect = {rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0}}, false, 0);
    return nodes.back();
  }
  // A new text record and layout, as a commit that changed the text makes.
  void set_text(commit::FlatNode& label, const std::string& s, el::Color colour) {
    el::TextBody body(s);
    body.color = colour;
    body.selectable = 1;
    label.text = el::Rc<el::TextBody>::make(std::move(body));
    text::TextStyle style;
    style.font_size = 13;
    label.text_layout = text::layout_plain(cx, s, {}, style, 0, scale, text::unbounded);
  }
  std::vector<draw::Instance> build_with(paint::build::PaintTables& t) {
    scene.rebuild_order();
    scene.resolve();
    NodeContent content(nodes, {.device_scale = scale, .text = &cx});
    paint::build::build({.nodes = nodes,
                         .scene = &scene,
                         .scale = scale,
                         .viewport = {200, 100},
                         .selected_ranges = selected,
                         .content = &content,
                         .text = &cx},
                        t);
    return t.list.instances;
  }
  static std::size_t taken_back(const paint::build::PaintTables& t) {
    return static_cast<std::size_t>(
        std::ranges::count(t.visit_memo.fates, static_cast<std::uint8_t>(paint::build::VisitFate::taken_back)));
  }
};

std::size_t glyphs_in(const std::vector<draw::Instance>& list) {
  return static_cast<std::size_t>(std::ranges::count_if(
      list, [](const draw::Instance& in) { return draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Glyph); }));
}

TEST(KeptText, ABuildAfterAChangeDrawsWhatABuildThatKeepsNothingDraws) {
  struct Case {
    const char* what;
    std::function<void(Labels&)> change;
    bool redrawn;  // what is drawn changes, not only what it was drawn from
  };
  const std::vector<Case> cases{
      {"text",
       [](Labels& v) {
         v.set_text(v.nodes[2], "Changed label", {0.1f, 0.1f, 0.2f, 1});
       },
       true},
      {"colour",
       [](Labels& v) {
         v.nodes[2].text.make_mut().color = {0.8f, 0.1f, 0.1f, 1};
       },
       true},
      {"device scale", [](Labels& v) { v.scale = 1.5f; }, true},
      {"selection", [](Labels& v) { v.selected = {{.node = 2, .start = 1, .end = 4}}; }, true},
      {"atlas made anew",
       [](Labels& v) {
         v.cx.atlas = text::GlyphAtlas{};
         const std::vector<std::uint8_t> mask(std::size_t{30} * 30, 0);
         EXPECT_TRUE(text::atlas::allocate(v.cx.atlas, 30, 30, mask, 0, 0).has_value());
       },
       false},
      {"glyph cache trimmed",
       [](Labels& v) {
         // Texts drawn after the labels leave the labels' entries the oldest, which the
         // next build's trim gives up.
         text::begin_paint(v.cx, 0);
         std::vector<base::Rc<text::TextLayout>> held;
         std::vector<text::GlyphQuad> quads;
         for (int i = 0; i < 4200; ++i) {
           held.push_back(text::layout_plain(v.cx, std::to_string(i), {}, {}, 0, 1, text::unbounded));
           text::draw_layout_glyphs(v.cx, held.back(), 0, 0, quads, 1, -INFINITY, INFINITY);
           quads.clear();
         }
       },
       false},
  };
  for (const Case& c : cases) {
    Labels v;
    paint::build::PaintTables kept;
    const std::vector<draw::Instance> first = v.build_with(kept);
    ASSERT_EQ(glyphs_in(first), 3u * 6u) << c.what;  // "Label n": six glyphs and a space
    v.build_with(kept);                              // kept
    ASSERT_EQ(v.build_with(kept), first) << c.what;
    ASSERT_EQ(Labels::taken_back(kept), v.nodes.size()) << c.what;  // the labels' visits with the rest
    c.change(v);
    const std::vector<draw::Instance> got = v.build_with(kept);
    EXPECT_LT(Labels::taken_back(kept), v.nodes.size()) << c.what;
    paint::build::PaintTables fresh;
    const std::vector<draw::Instance> want = v.build_with(fresh);
    if (c.redrawn) {
      EXPECT_NE(want, first) << c.what;
    }
    EXPECT_EQ(got, want) << c.what;
    EXPECT_EQ(kept.cached_instances, fresh.cached_instances) << c.what;
    // The builds after keep and take back again (a changed frame value keeps nothing
    // from the build before it).
    EXPECT_EQ(v.build_with(kept), want) << c.what;
    EXPECT_EQ(v.build_with(kept), want) << c.what;
    EXPECT_EQ(Labels::taken_back(kept), v.nodes.size()) << c.what;
  }
}

}  // namespace
}  // namespace kelp::paint::feed
