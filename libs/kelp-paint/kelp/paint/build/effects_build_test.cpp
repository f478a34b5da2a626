#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"
#include "kelp/paint/testing/retained_layers.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A laid-out view: flat nodes with their window rectangles and a scene node for each.
struct View {
  commit::FlatList nodes;
  kelp_motion::Scene scene;

  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    FlatNode& n = testing::add_laid_out(nodes, scene, id, parent, rect);
    n.key_path = "n" + std::to_string(id);
    return n;
  }
  el::Decoration& decoration(std::size_t i) {
    auto& d = paint_mut(nodes[i]).decoration;
    if (!d) d = el::Rc<el::Decoration>::make({});
    return d.make_mut();
  }
  BuildInputs inputs(const EffectInputs* ex, float scale = 1) {
    scene.rebuild_order();
    scene.resolve();
    return {.nodes = nodes, .scene = &scene, .scale = scale, .viewport = {400, 300}, .effects = ex};
  }
};

std::vector<int> kinds(const PaintTables& t) {
  std::vector<int> out;
  for (const auto& i : t.list.instances) out.push_back(draw::kind_of(i));
  return out;
}

TEST(EffectsBuild, LayerOrderOfOneNode) {
  View v;
  v.add(1, std::nullopt, {10, 10, 60, 50});
  FlatNode& n = v.nodes[0];
  paint_mut(n).background = {1, 1, 1, 1};
  paint_mut(n).border_width = 1;
  paint_mut(n).border_color = {0, 0, 0, 1};
  el::Decoration& d = v.decoration(0);
  d.gradient = std::array<el::Color, 2>{el::Color{0, 0, 0, 0}, el::Color{0, 0, 0, 1}};
  d.fill_gradient = el::Gradient{.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
  d.shadows.push_back({.blur = 2, .color = {0, 0, 0, 0.5f}, .inset = true});
  d.effect = el::EffectSpec{.value = 3};
  d.outline = el::Outline{.color = {0, 1, 0, 1}, .width = 2, .offset = 1};
  const EffectInputs ex;
  PaintTables t;
  build(v.inputs(&ex), t);
  // fill, vertical gradient, stop segment, inset shadow, held border ring, effect slot, outline
  EXPECT_EQ(kinds(t), (std::vector<int>{0, 4, 11, 3, 0, 12, 0}));
  EXPECT_EQ(t.list.instances[3].rect, (Vec4{11, 11, 48, 38}));  // inside the border
  EXPECT_EQ(t.list.instances[4].border, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(t.list.instances[6].rect, (Vec4{7, 7, 56, 46}));     // 1 pt away, 2 pt wide
  // Without inset shadows the ring comes with the box, before the gradients' overlay place.
  View plain;
  paint_mut(plain.add(1, std::nullopt, {10, 10, 60, 50})).border_width = 1;
  paint_mut(plain.nodes[0]).border_color = {0, 0, 0, 1};
  PaintTables p;
  build(plain.inputs(&ex), p);
  EXPECT_EQ(kinds(p), (std::vector<int>{0}));
}

// A cached panel with many children beside a plain one; the renderer's texture table
// as it stands after drawing what the build asked for.
struct CachedView {
  View v;
  CachedLayerTable cache;
  std::unordered_map<std::uint64_t, std::uint64_t> retained;
  EffectInputs ex;
  CachedView() {
    v.add(1, std::nullopt, {0, 0, 400, 300});
    paint_mut(v.add(2, 0, {10, 10, 210, 110})).background = {0.5f, 0.5f, 0.5f, 1};
    v.decoration(1).cache_root = true;
    for (commit::NodeId id = 3; id < 13; ++id) {
      const float x = 10 + static_cast<float>(id) * 10;
      paint_mut(v.add(id, 1, {x, 20, x + 8, 30})).background = {1, 0, 0, 1};
    }
    v.nodes[4].pointer_target = true;  // node 5, at x 60, takes the pointer
    ex.cache_layers = true;
    ex.cache = &cache;
    ex.retained_layers = &retained;
    ex.commit_generation = 1;
  }
  PaintTables frame() {
    PaintTables t;
    build(v.inputs(&ex), t);
    paint::testing::keep_textures(t.list.instances, retained);
    return t;
  }
};

TEST(EffectsBuild, StaticCachedSubtreeIsReplayed) {
  CachedView c;
  const PaintTables first = c.frame();
  const auto drawn = paint::testing::closed_layers(first.list.instances);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FALSE(drawn[0].placed);
  EXPECT_EQ(drawn[0].cache_key, 2u);
  EXPECT_EQ(kinds(first).size(), 13u);  // composite, box, ten children, scope end
  const PaintTables second = c.frame();
  const auto placed = paint::testing::closed_layers(second.list.instances);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_TRUE(placed[0].placed);
  EXPECT_EQ(placed[0].content_key, drawn[0].content_key);
  EXPECT_EQ(kinds(second), (std::vector<int>{8, 9}));
  // The placed texture covers what was drawn: the panel and its children's bounds.
  EXPECT_EQ(second.list.instances[0].rect, first.list.instances[0].rect);
}

// A subtree whose look may have changed is drawn again; the cache layer then
// drops what the renderer already holds, pixel for pixel. Drawn or placed, every
// node of the subtree is visited, so its hit regions and drawn rectangles stay.
TEST(EffectsBuild, ChangedCachedSubtreeIsDrawnAgain) {
  struct Moving : CacheFacts {
    bool changes_every_frame(std::size_t, const FlatNode& n) override { return n.id == 7; }
    std::uint64_t interaction_hash(std::size_t, const FlatNode&) override { return 0; }
  };
  struct Case {
    const char* what;
    std::function<void(CachedView&)> change;
    bool placed;
  } cases[] = {
      {"nothing", [](CachedView&) {}, true},
      {"a commit that changed nothing drawn", [](CachedView& c) { c.ex.commit_generation = 2; }, true},
      {"a commit that recoloured a child",
       [](CachedView& c) {
         c.ex.commit_generation = 2;
         paint_mut(c.v.nodes[3]).background = {0, 1, 0, 1};
       },
       false},
      {"the pointer moved", [](CachedView& c) { c.ex.salt.pointer_key = "n5"; }, true},
      {"texture dropped by the renderer", [](CachedView& c) { c.retained.clear(); }, false},
  };
  for (const Case& k : cases) {
    CachedView c;
    c.frame();
    k.change(c);
    const PaintTables t = c.frame();
    const auto layers = paint::testing::closed_layers(t.list.instances);
    ASSERT_EQ(layers.size(), 1u) << k.what;
    EXPECT_EQ(layers[0].placed, k.placed) << k.what;
    // Where the subtree takes the pointer and where its nodes were drawn, placed or not.
    EXPECT_EQ(t.regions.hits, (std::vector<HitRegion>{{.node = 5, .rect = {60, 20, 68, 30}}})) << k.what;
    EXPECT_EQ(t.drawn_rect[4], (DrawnRect{60, 20, 8, 10})) << k.what;
    EXPECT_EQ(t.drawn_rect[11], (DrawnRect{130, 20, 8, 10})) << k.what;
    EXPECT_EQ(kinds(t).size(), k.placed ? 2u : 13u) << k.what;
  }
  CachedView animated;
  Moving moving;
  animated.ex.cache_facts = &moving;
  animated.frame();
  const PaintTables t = animated.frame();
  EXPECT_TRUE(paint::testing::closed_layers(t.list.instances).empty());  // never cached while it moves
  EXPECT_EQ(kinds(t).size(), 11u);
}

TEST(EffectsBuild, ScrollContainerShiftsAndFadesItsChildren) {
  View v;
  v.add(1, std::nullopt, {0, 0, 400, 300});
  FlatNode& list = v.add(2, 0, {0, 0, 200, 200});
  commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
  paint_mut(v.add(3, 1, {0, 0, 200, 40})).background = {1, 1, 1, 1};
  std::unordered_map<commit::NodeId, ScrollRead> scrolls{
      {2,
       {.position = {.offset_y = 7.5, .max_y = 100}, .fades = {.axes = el::ScrollAxes::Vertical, .size = 10}}}};
  EffectInputs ex;
  ex.scrolls = &scrolls;
  PaintTables t;
  build(v.inputs(&ex), t);
  // 7.5 points up; the snapping rounds its instances' shift to whole pixels, not the
  // place it is looked up at.
  EXPECT_EQ(t.drawn_rect[2], (DrawnRect{0, -7.5f, 200, 40}));
  EXPECT_EQ(t.effects.painted_scroll[2].dy, 7.5f);
  EXPECT_EQ(t.states[1].child_clip.rect, (Vec4{0, 0, 200, 200}));
  EXPECT_EQ(t.states[1].child_clip.fades, (std::array<float, 4>{0, 20, 0, 10}));
  // The child is drawn cut at the container's edges.
  ASSERT_EQ(t.list.instances.size(), 1u);
  EXPECT_EQ(t.list.instances[0].clip, (Vec4{0, 0, 200, 200}));
}

// Every build enters the scrolls it painted afresh, in the entries the build before gave up.
TEST(EffectsBuild, PaintedScrollsAreThoseOfTheBuildInTheLastBuildsEntries) {
  View v;
  v.add(1, std::nullopt, {0, 0, 400, 300});
  // Containers 2 and 3, each holding a row.
  for (const commit::NodeId id : {2, 3}) {
    FlatNode& list = v.add(id, 0, {0, 0, 200, 100});
    commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
    paint_mut(v.add(id + 2, static_cast<std::uint32_t>(v.nodes.size() - 1), {0, 0, 200, 40})).background = {1, 1, 1, 1};
  }
  const auto read = [](double offset) { return ScrollRead{.position = {.offset_y = offset, .max_y = 100}}; };
  struct Case {
    std::unordered_map<commit::NodeId, ScrollRead> scrolls;
    std::unordered_map<commit::NodeId, float> painted;  // dy per container
    std::size_t spare;                                  // entries left over for later builds
  };
  const Case cases[] = {
      {.scrolls = {{2, read(4)}, {3, read(6)}}, .painted = {{2, 4}, {3, 6}}, .spare = 0},
      {.scrolls = {{3, read(8)}}, .painted = {{3, 8}}, .spare = 1},
      {.scrolls = {{2, read(1)}, {3, read(2)}}, .painted = {{2, 1}, {3, 2}}, .spare = 0},
  };
  PaintTables t;
  for (const Case& k : cases) {
    EffectInputs ex;
    ex.scrolls = &k.scrolls;
    build(v.inputs(&ex), t);
    ASSERT_EQ(t.effects.painted_scroll.size(), k.painted.size());
    for (const auto& [id, dy] : k.painted) EXPECT_EQ(t.effects.painted_scroll.at(id).dy, dy) << id;
    EXPECT_EQ(t.effects.spare_painted_scroll.nodes.size(), k.spare);
  }
}

TEST(EffectsBuild, StuckShadowsFadeInOverTheFirstEightPointsOfTheShift) {
  View v;
  v.add(1, std::nullopt, {0, 0, 400, 300});
  FlatNode& list = v.add(2, 0, {0, 0, 200, 200});
  commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
  v.add(3, 1, {0, 0, 200, 400});
  FlatNode& header = v.add(4, 2, {0, 0, 200, 20});
  el::StickySpec spec{.edge = el::StickyEdge::Top};
  spec.stuck_shadows = {{.y = 2, .blur = 4, .color = {0, 0, 0, 0.5f}},
                        {.blur = 4, .color = {0, 0, 0, 1}, .inset = true}};
  commit::visual_mut(header).sticky = el::Rc<el::StickySpec>::make(spec);
  paint_mut(header).background = {1, 1, 1, 1};
  std::unordered_map<commit::NodeId, ScrollRead> scrolls{{2, {.position = {.max_y = 200}}}};
  EffectInputs ex;
  ex.scrolls = &scrolls;
  ex.sticky_present = true;
  // The outer stuck shadow goes under the fill, the inset one over it.
  struct Case {
    float offset;
    std::optional<float> shadow_alpha, inset_alpha;  // none: only the fill is painted
  };
  for (const Case& c : {Case{0, std::nullopt, std::nullopt}, Case{4, 0.25f, 0.5f}, Case{8, 0.5f, 1.0f},
                        Case{50, 0.5f, 1.0f}}) {
    SCOPED_TRACE(c.offset);
    scrolls[2].position.offset_y = c.offset;
    PaintTables t;
    build(v.inputs(&ex), t);
    const auto& in = t.list.instances;
    ASSERT_EQ(in.size(), c.shadow_alpha ? 3u : 1u);
    const std::size_t fill = c.shadow_alpha ? 1 : 0;
    EXPECT_EQ(in[fill].fill, (Vec4{1, 1, 1, 1}));
    if (!c.shadow_alpha) continue;
    EXPECT_FLOAT_EQ(in[0].fill.w, *c.shadow_alpha);
    EXPECT_EQ(draw::kind_of(in[2]), static_cast<int>(draw::InstanceKind::InsetShadow));
    EXPECT_FLOAT_EQ(in[2].fill.w, *c.inset_alpha);
  }
}

TEST(EffectsBuild, StickyHeaderStaysAtTheTopOfItsScrolledContainer) {
  View v;
  v.add(1, std::nullopt, {0, 0, 400, 300});
  FlatNode& list = v.add(2, 0, {0, 0, 200, 200});
  commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
  v.add(3, 1, {0, 0, 200, 400});  // a section
  FlatNode& header = v.add(4, 2, {0, 0, 200, 20});
  commit::visual_mut(header).sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.inset = 0, .edge = el::StickyEdge::Top});
  paint_mut(header).background = {1, 1, 1, 1};
  std::unordered_map<commit::NodeId, ScrollRead> scrolls{{2, {.position = {.offset_y = 50, .max_y = 200}}}};
  EffectInputs ex;
  ex.scrolls = &scrolls;
  ex.sticky_present = true;
  PaintTables t;
  build(v.inputs(&ex), t);
  EXPECT_EQ(t.effects.sticky_shift, (std::vector<float>{0, 0, 0, 50}));
  EXPECT_EQ(t.drawn_rect[3].y, 0);
  // Scrolled so far that the section's end pushes the header up.
  scrolls[2].position.offset_y = 390;
  build(v.inputs(&ex), t);
  EXPECT_EQ(t.effects.sticky_shift[3], 380);
  EXPECT_EQ(t.drawn_rect[3].y, -10);
}

TEST(EffectsBuild, StuckHeaderHandsOverToTheNextOne) {
  struct Case {
    double scrolled;
    float factor;
  } cases[] = {{50, 1}, {85, 0.25f}, {95, 0}};
  for (const Case& c : cases) {
    View v;
    v.add(1, std::nullopt, {0, 0, 400, 300});
    FlatNode& list = v.add(2, 0, {0, 0, 200, 200});
    commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
    FlatNode& first = v.add(3, 1, {0, 0, 200, 20});
    commit::visual_mut(first).sticky = el::Rc<el::StickySpec>::make(
        el::StickySpec{.edge = el::StickyEdge::Top, .handoff = 1, .handoff_distance = 10, .handoff_length = 20});
    paint_mut(v.add(4, 2, {0, 0, 100, 20})).background = {1, 1, 1, 1};  // the header's label
    FlatNode& next = v.add(5, 1, {0, 100, 200, 120});
    commit::visual_mut(next).sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
    std::unordered_map<commit::NodeId, ScrollRead> scrolls{{2, {.position = {.offset_y = c.scrolled, .max_y = 400}}}};
    EffectInputs ex;
    ex.scrolls = &scrolls;
    ex.sticky_present = true;
    PaintTables t;
    build(v.inputs(&ex), t);
    EXPECT_EQ(t.drawn_rect[2].y, 0) << c.scrolled;  // stuck
    EXPECT_FLOAT_EQ(t.states[2].opacity, c.factor) << c.scrolled;
    if (c.factor > 0) {
      ASSERT_EQ(t.list.instances.size(), 1u);
      EXPECT_FLOAT_EQ(t.list.instances[0].fill.w, c.factor) << c.scrolled;
    } else {
      EXPECT_TRUE(t.list.instances.empty());
    }
  }
}

TEST(EffectsBuild, ContentFadesUnderAStuckHeader) {
  struct Case {
    double scrolled;
    bool faded;
  } cases[] = {{0, false}, {50, true}};
  for (const Case& c : cases) {
    View v;
    v.add(1, std::nullopt, {0, 0, 400, 300});
    FlatNode& list = v.add(2, 0, {0, 0, 200, 200});
    commit::visual_mut(list).scroll_kind = el::ScrollKind::Plain;
    FlatNode& header = v.add(3, 1, {0, 0, 200, 20});
    commit::visual_mut(header).sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
    paint_mut(v.add(4, 1, {0, 20, 200, 300})).background = {1, 1, 1, 1};
    std::unordered_map<commit::NodeId, ScrollRead> scrolls{
        {2, {.position = {.offset_y = c.scrolled, .max_y = 400},
             .fades = {.axes = el::ScrollAxes::Vertical, .size = 10, .spec = {.sticky_header = true}}}}};
    EffectInputs ex;
    ex.scrolls = &scrolls;
    ex.sticky_present = true;
    PaintTables t;
    build(v.inputs(&ex), t);
    EXPECT_EQ(t.effects.stuck_clip_tops.size(), c.faded ? 1u : 0u) << c.scrolled;
    if (!c.faded) continue;
    // The header's lower edge at 20: the content is cut there and fades in below it.
    EXPECT_EQ(t.states[1].clip.rect.y, 20);
    EXPECT_EQ(t.states[1].clip.fades[1], 10);
    EXPECT_EQ(t.states[1].clip.origin.y, 20);
    EXPECT_EQ(t.states[2].clip.rect.y, 0);  // the header itself is cut only at its container's top
    // nor faded by its container's top edge, which its content has (10 wide: scrolled past 15).
    EXPECT_EQ(t.states[1].child_clip.fades[1], 10);
    EXPECT_EQ(t.states[2].clip.fades[1], 0);
    EXPECT_EQ(t.states[2].child_clip.fades[1], 0);
    ASSERT_FALSE(t.list.instances.empty());
    EXPECT_EQ(t.list.instances.back().clip.y, 20);
  }
}

TEST(EffectsBuild, FlyingNodeLeavesItsAncestorsLayers) {
  View v;
  v.add(1, std::nullopt, {0, 0, 400, 300});
  FlatNode& group = v.add(2, 0, {0, 0, 200, 200});
  testing::set_element_opacity(group, v.scene, 0.5f);
  v.decoration(1).clip = true;
  paint_mut(v.add(3, 1, {0, 0, 20, 20})).background = {1, 1, 1, 1};
  paint_mut(v.add(5, 1, {20, 0, 40, 20})).background = {1, 1, 1, 1};
  paint_mut(v.add(4, 1, {300, 250, 320, 270})).background = {0, 0, 0, 1};
  const commit::NodeId flights[] = {4};
  std::vector<FlightRecord> records{{.node = 4, .start_offset = {-100, 0}}};
  v.scene.set2(4, 11, kelp_motion::ValueKind::Ratio, {0.5f, 1});
  EffectInputs ex;
  ex.flights = flights;
  ex.flight_records = &records;
  PaintTables t;
  build(v.inputs(&ex), t);
  const auto k = kinds(t);
  // The group's scope closes before the flying node, which paints unclipped at full opacity.
  ASSERT_GE(k.size(), 2u);
  EXPECT_EQ(k.back(), 0);
  EXPECT_EQ(k[k.size() - 2], 9);
  const draw::Instance& flyer = t.list.instances.back();
  EXPECT_EQ(flyer.fill.w, 1);
  EXPECT_EQ(flyer.clip, draw::CLIP_UNBOUNDED);
  EXPECT_EQ(flyer.rect.x, 300 - 50);  // half way from its start offset
  EXPECT_TRUE(records[0].sampled);
}

}  // namespace
}  // namespace kelp::paint::build
