#include "kelp/paint/build/build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "kelp/commit/node_paint.h"
#include "kelp/el/color.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/testing/laid_out.h"
#include "kelp/draw/native_surface.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/emit.h"
#include "kelp/text/layout.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A laid-out view: flat nodes with their window rectangles and a scene node for each.
struct View {
  commit::FlatList nodes;
  kelp_motion::Scene scene;

  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    return testing::add_laid_out(nodes, scene, id, parent, rect);
  }
  el::Decoration& decoration(FlatNode& n) {
    if (!paint_of(n).decoration) paint_mut(n).decoration = el::Rc<el::Decoration>::make({});
    return paint_mut(n).decoration.make_mut();
  }
  BuildInputs inputs(float scale) {
    scene.rebuild_order();
    scene.resolve();
    return {.nodes = nodes, .scene = &scene, .scale = scale, .viewport = {200, 100}};
  }
};

draw::UVec4 unclipped_fade() { return draw::pack_clip_fade({}, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED); }

TEST(Build, SmallViewInstanceLanesByHand) {
  View v;
  FlatNode& root = v.add(1, std::nullopt, {0, 0, 200, 100});
  paint_mut(root).background = {0.2f, 0.4f, 0.6f, 1};
  FlatNode& child = v.add(2, 0, {10.25f, 20, 60.25f, 50});
  paint_mut(child).background = {1, 0, 0, 0.5f};
  paint_mut(child).border_width = 1;
  paint_mut(child).border_color = {0, 0, 1, 1};
  paint_mut(child).radii = {4, 4, 4, 4};
  child.handlers = el::Rc<el::Handlers>::make({});
  child.handlers.make_mut().on_press = el::TxHandler([](auto&&...) {});
  PaintTables t;
  build(v.inputs(2), t);

  ASSERT_EQ(t.list.instances.size(), 2u);
  draw::Instance want_root{};
  want_root.rect = {0, 0, 400, 200};
  want_root.fill = {0.2f, 0.4f, 0.6f, 1};
  want_root.params = {0, 0, 0, 1};
  want_root.clip = draw::CLIP_UNBOUNDED;
  want_root.fade = unclipped_fade();
  EXPECT_EQ(t.list.instances[0], want_root);

  // Device rect 20.5..120.5 x 40..100, snapped to 21..121; radius 4 pt at scale 2 is 8.
  draw::Instance want_child{};
  want_child.rect = {21, 40, 100, 60};
  want_child.radii = {8, 8, 8, 8};
  want_child.fill = {0.5f, 0, 0, 0.5f};
  want_child.border = {0, 0, 1, 1};
  want_child.params = {2, 0, 0, 1};
  want_child.clip = draw::CLIP_UNBOUNDED;
  want_child.fade = unclipped_fade();
  EXPECT_EQ(t.list.instances[1], want_child);

  // Looked up where it lies before its instances are snapped.
  EXPECT_EQ(t.drawn_rect[1], (DrawnRect{10.25f, 20, 50, 30}));
  EXPECT_EQ(t.on_screen, (std::vector<std::uint8_t>{1, 1}));
  const std::vector<HitRegion> hits{{2, {10.25f, 20, 60.25f, 50}}};
  EXPECT_EQ(t.regions.hits, hits);
  EXPECT_EQ(t.node_ids, (std::vector<commit::NodeId>{1, 2}));
  EXPECT_TRUE(t.painted);
}

// A dashed border is drawn by an instance of its own after the box, which
// then carries no solid border; a bottom colour goes into its border lane.
TEST(Build, ADashedBorderIsDrawnByItsOwnInstanceAfterTheBox) {
  struct Case {
    const char* what;
    el::Color colour;
    std::optional<el::Color> bottom;
    std::optional<draw::Vec4> dashed_border;  // the dashed instance's border lane; none: no instance
  } cases[] = {
      {"one colour", {0, 0, 1, 1}, std::nullopt, draw::Vec4{0, 0, 1, 1}},
      {"a bottom colour", {0, 0, 1, 1}, el::Color{1, 0, 0, 1}, draw::Vec4{1, 0, 0, 1}},
      {"fully transparent", {0, 0, 1, 0}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    FlatNode& box = v.add(2, 0, {10.25f, 20, 60.25f, 50});
    paint_mut(box).background = {1, 0, 0, 0.5f};
    paint_mut(box).border_width = 1;
    paint_mut(box).border_color = c.colour;
    paint_mut(box).radii = {4, 4, 4, 4};
    v.decoration(box).border_dash = std::array<float, 4>{4, 2, 1, 0};
    v.decoration(box).bottom_border_color = c.bottom;
    PaintTables t;
    build(v.inputs(2), t);

    ASSERT_EQ(t.list.instances.size(), c.dashed_border ? 2u : 1u) << c.what;
    // The box keeps its fill and draws no border of its own.
    const draw::Instance& own = t.list.instances[0];
    EXPECT_EQ(own.fill, (draw::Vec4{0.5f, 0, 0, 0.5f})) << c.what;
    EXPECT_EQ(own.border, (draw::Vec4{0, 0, 0, 0})) << c.what;
    EXPECT_EQ(own.params, (draw::Vec4{0, 0, 0, 1})) << c.what;
    if (!c.dashed_border) continue;
    // Device rect 21..121 x 40..100; 1 pt at scale 2 is 2 px; dash, gap and phase doubled.
    draw::Instance want{};
    want.rect = {21, 40, 100, 60};
    want.radii = {8, 8, 8, 8};
    want.fill = {0, 0, 1, 1};
    want.border = *c.dashed_border;
    want.params = {2, 10, 0, 1};
    want.uv = {8, 4, 2, 0};
    want.clip = draw::CLIP_UNBOUNDED;
    want.fade = unclipped_fade();
    EXPECT_EQ(t.list.instances[1], want) << c.what;
  }
}

// The kinds of the instance list, to read the scope structure.
std::vector<int> kinds(const PaintTables& t) {
  std::vector<int> out;
  for (const auto& i : t.list.instances) out.push_back(draw::kind_of(i));
  return out;
}

TEST(Build, GroupScopesCloseWhenTheWalkLeavesTheSubtreeAndAtTheEnd) {
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  FlatNode& a = v.add(2, 0, {0, 0, 100, 50});  // a translucent group with two children
  testing::set_element_opacity(a, v.scene, 0.5f);
  for (commit::NodeId id : {3, 4}) paint_mut(v.add(id, 1, {0, 0, 20, 20})).background = {1, 1, 1, 1};
  FlatNode& b = v.add(5, 0, {100, 0, 200, 50});  // its sibling, itself a group holding its child
  testing::set_element_opacity(b, v.scene, 0.25f);
  paint_mut(v.add(6, 4, {100, 0, 120, 20})).background = {0, 0, 0, 1};
  paint_mut(v.add(7, 4, {100, 20, 120, 40})).background = {0, 0, 0, 1};
  PaintTables t;
  build(v.inputs(1), t);
  // a: composite, two fills, end (closed at b's entry); b: composite, two fills, end (closed at the end).
  EXPECT_EQ(kinds(t), (std::vector<int>{8, 0, 0, 9, 8, 0, 0, 9}));
  EXPECT_FLOAT_EQ(t.list.instances[0].fill.w, 0.5f);
  EXPECT_FLOAT_EQ(t.list.instances[4].fill.w, 0.25f);
  for (int k : {1, 2, 5, 6}) EXPECT_FLOAT_EQ(t.list.instances[static_cast<std::size_t>(k)].fill.w, 1.0f);
  EXPECT_TRUE(t.scope_storage.empty());
}

TEST(Build, AnimatedOpacityAppliedOnceByTheGroupLayer) {
  View v;
  paint_mut(v.add(1, std::nullopt, {0, 0, 100, 100})).background = {1, 1, 1, 1};
  paint_mut(v.add(2, 0, {0, 0, 50, 50})).background = {0, 0, 0, 1};
  v.scene.set1(1, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Ratio, 0.5f);
  PaintTables t;
  build(v.inputs(1), t);
  ASSERT_EQ(kinds(t), (std::vector<int>{8, 0, 0, 9}));
  EXPECT_FLOAT_EQ(t.list.instances[0].fill.w, 0.5f);  // the layer applies the 0.5
  EXPECT_FLOAT_EQ(t.list.instances[1].fill.w, 1.0f);  // the node's own fill inside it
  EXPECT_FLOAT_EQ(t.list.instances[2].fill.w, 1.0f);  // and its child's
  EXPECT_FLOAT_EQ(t.states[1].opacity, 0.5f);         // what visibility tests read
}

TEST(Build, FillOnlyNodeTakesItsOpacityIntoTheFill) {
  View v;
  paint_mut(v.add(1, std::nullopt, {0, 0, 100, 100})).background = {1, 1, 1, 1};
  testing::set_element_opacity(v.nodes[0], v.scene, 0.5f);
  PaintTables t;
  build(v.inputs(1), t);
  ASSERT_EQ(kinds(t), (std::vector<int>{0}));
  EXPECT_EQ(t.list.instances[0].fill, (Vec4{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(Build, ScopesCloseInnermostFirst) {
  // Stack entries owned by node 1 (two nested) and by the root; node 3's entry closes
  // node 1's scopes, innermost first, and keeps the root's.
  commit::FlatList nodes(4);
  nodes[1].parent = 0;
  nodes[2].parent = 1;
  nodes[3].parent = 0;
  draw::DisplayList list;
  std::vector<std::uint32_t> springs;
  std::vector<LayerScopeEntry> storage;
  Stream out{list, springs};
  LayerScopeStack stack(storage);
  const auto open = [&](std::uint64_t owner, std::uint32_t spring) {
    draw::Instance c{};
    c.params = {0, 8, 0, 0};
    c.fill = {0, 0, 0, 0.5f};
    stack.push({.owner = owner, .composite = list.instances.size(), .surfaces = 0});
    list.instances.push_back(c);
    springs.push_back(spring);
    for (int k = 0; k < 2; ++k) {  // two inner instances: never folded
      list.instances.push_back(draw::Instance{});
      springs.push_back(spring);
    }
  };
  open(0, 10);
  open(1, 11);
  open(1, 12);
  stack.close_for_entry(out, nodes, 3, false);
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack.entries()[0].owner, 0u);
  // Each scope end carries its composite's spring id: 12 closed before 11.
  EXPECT_EQ(springs.back(), 11u);
  EXPECT_EQ(springs[springs.size() - 2], 12u);
  stack.close_all(out);
  EXPECT_EQ(springs.back(), 10u);
  EXPECT_TRUE(stack.empty());
}

class ThrowingContent final : public ContentPainter {
 public:
  void paint(std::size_t, const ContentContext&, std::span<const SelectedRange>, std::uint64_t&,
             std::vector<draw::Instance>&) override {
    flag_seen = el::color::srgb_blend_flag();
    throw std::runtime_error("content failed");
  }
  bool flag_seen = false;
};

TEST(Build, BlendFlagRestoredAndPaintTimedWhenTheBuildLeavesByAnException) {
  View v;
  paint_mut(v.add(1, std::nullopt, {0, 0, 100, 100})).background = {1, 1, 1, 1};
  ThrowingContent content;
  BuildInputs in = v.inputs(1);
  in.window_blend = true;
  in.content = &content;
  el::color::srgb_blend_flag() = false;
  auto& timing = runtime::timing::thread_timing();
  const auto saved = timing;
  timing.frame_timing_on = true;
  timing.frame_phase_ms = {};
  PaintTables t;
  EXPECT_THROW(build(in, t), std::runtime_error);
  EXPECT_TRUE(content.flag_seen);
  EXPECT_FALSE(el::color::srgb_blend_flag());
  EXPECT_GT(timing.frame_phase_ms[static_cast<std::size_t>(runtime::timing::Phase::Paint)], 0.0);
  EXPECT_EQ(timing.frame_phase_ms[static_cast<std::size_t>(runtime::timing::Phase::View)], 0.0);
  timing = saved;
  el::color::srgb_blend_flag() = true;
}

TEST(Build, TimingOffReadsNoClockAndChangesNoSlot) {
  View v;
  paint_mut(v.add(1, std::nullopt, {0, 0, 100, 100})).background = {1, 1, 1, 1};
  auto& timing = runtime::timing::thread_timing();
  const auto saved = timing;
  timing.frame_timing_on = false;
  timing.commit_budget_on = false;
  timing.frame_phase_ms = {};
  timing.perf_phase_ms = {};
  PaintTables t;
  build(v.inputs(1), t);
  EXPECT_EQ(timing.frame_phase_ms, runtime::timing::PhaseTable{});
  EXPECT_EQ(timing.perf_phase_ms, runtime::timing::PhaseTable{});
  timing = saved;
}

TEST(Build, PaintPositionsFollowThePaintOrderWhenKept) {
  View v;
  v.add(1, std::nullopt, {0, 0, 100, 100});
  v.add(2, 0, {0, 0, 10, 10});
  v.add(3, 0, {20, 0, 30, 10});
  const std::vector<std::size_t> order{0, 2, 1};
  BuildInputs in = v.inputs(1);
  in.paint_order = order;
  in.any_top_layer = true;
  PaintTables t;
  build(in, t);
  EXPECT_FALSE(t.paint_positions);  // not kept unless asked for
  t.paint_positions.emplace(std::vector<std::uint32_t>{7, 7, 7, 7, 7});
  build(in, t);
  EXPECT_EQ(t.paint_positions, (std::vector<std::uint32_t>{0, 2, 1}));
}

TEST(Build, NodeWithoutSceneNodeIsSkippedAndItsChildrenStartFresh) {
  View v;
  v.add(1, std::nullopt, {0, 0, 100, 100});
  FlatNode& clipper = v.add(2, 0, {0, 0, 50, 50});
  v.decoration(clipper).clip = true;
  paint_mut(v.add(3, 1, {0, 0, 80, 80})).background = {1, 1, 1, 1};
  v.scene.remove_id(2);
  PaintTables t;
  build(v.inputs(1), t);
  EXPECT_EQ(t.stored, (std::vector<std::uint8_t>{1, 0, 1}));
  ASSERT_EQ(t.list.instances.size(), 1u);
  EXPECT_EQ(t.list.instances[0].clip, draw::CLIP_UNBOUNDED);  // the skipped parent's clip is not inherited
}

TEST(Build, EmptyFrame) {
  View v;
  PaintTables t;
  t.node_ids = {9};
  EXPECT_FALSE(build(v.inputs(1), t));
  EXPECT_TRUE(t.list.instances.empty());
  EXPECT_TRUE(t.node_ids.empty());
  EXPECT_TRUE(t.states.empty());
}

TEST(Build, ClippingParentClipsItsChildren) {
  View v;
  FlatNode& root = v.add(1, std::nullopt, {0, 0, 100, 100});
  v.decoration(root).clip = true;
  paint_mut(v.add(2, 0, {50, 50, 150, 150})).background = {1, 1, 1, 1};
  PaintTables t;
  build(v.inputs(1), t);
  ASSERT_EQ(t.list.instances.size(), 1u);
  EXPECT_EQ(t.list.instances[0].clip, (Vec4{0, 0, 100, 100}));
}

TEST(Build, AnchoredNodeDrawnBelowItsAnchor) {
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  v.add(2, 0, {20, 20, 60, 40}).key = "btn";
  FlatNode& pop = v.add(3, 0, {0, 0, 50, 30});
  commit::visual_mut(pop).anchor = {.key = "btn", .gap = 4, .side = kelp_layout::anchor::kBottom};
  PaintTables t;
  build(v.inputs(1), t);
  EXPECT_EQ(t.drawn_rect[2], (DrawnRect{20, 44, 50, 30}));
}

TEST(Build, PaintOrderListFollowedOnlyWhenItMatters) {
  View v;
  v.add(1, std::nullopt, {0, 0, 100, 100});
  paint_mut(v.add(2, 0, {0, 0, 10, 10})).background = {1, 0, 0, 1};
  paint_mut(v.add(3, 0, {20, 0, 30, 10})).background = {0, 1, 0, 1};
  const std::vector<std::size_t> order{0, 2, 1};
  BuildInputs in = v.inputs(1);
  in.paint_order = order;
  PaintTables t;
  build(in, t);  // no listed parent needs a group of its own: document order
  ASSERT_EQ(t.list.instances.size(), 2u);
  EXPECT_EQ(t.list.instances[0].fill, (Vec4{1, 0, 0, 1}));
  in.any_top_layer = true;  // the list is followed whenever a top-layer node exists
  build(in, t);
  EXPECT_EQ(t.list.instances[0].fill, (Vec4{0, 1, 0, 1}));
  testing::set_element_opacity(v.nodes[0], v.scene, 0.5f);  // the parent of a listed pair needs its own group
  in = v.inputs(1);  // the scene resolves the new opacity
  in.paint_order = order;
  build(in, t);
  EXPECT_EQ(t.list.instances[1].fill, (Vec4{0, 1, 0, 1}));
}

// A member of a hover group hands its own hover amount to its children: a child that rests
// at 0.2 shows fully while the group is hovered, also when the member has no hover colour.
TEST(Build, HoverGroupMemberHandsItsHoverToItsChildren) {
  for (const bool grouped : {false, true}) {
    View v;
    FlatNode& row = v.add(1, std::nullopt, {0, 0, 100, 40});
    if (grouped) commit::visual_mut(row).hover_style = el::Rc<el::HoverStyle>::make(el::HoverStyle{.group = "rows"});
    FlatNode& icon = v.add(2, 0, {10, 10, 30, 30});
    paint_mut(icon).background = {1, 1, 1, 1};
    v.decoration(icon).group_rest = el::GroupRest{.rest = 0.2f, .hovered = 1.0f};
    v.scene.store.jump1(v.nodes[0].id, el::prop_id(el::MotionProp::hover), kelp_motion::ValueKind::Ratio, 1.0f);
    PaintTables t;
    build(v.inputs(1), t);
    ASSERT_EQ(t.list.instances.size(), 1u) << grouped;
    EXPECT_FLOAT_EQ(t.list.instances[0].fill.w, grouped ? 1.0f : 0.2f);
  }
}

// A cache root paints its subtree into one layer: its children follow the list's order
// inside it, whether or not the cache layers are on.
TEST(Build, PaintOrderListFollowedUnderACacheRoot) {
  for (const bool cache_layers : {false, true}) {
    View v;
    v.decoration(v.add(1, std::nullopt, {0, 0, 100, 100})).cache_root = true;
    paint_mut(v.add(2, 0, {0, 0, 10, 10})).background = {1, 0, 0, 1};
    paint_mut(v.add(3, 0, {20, 0, 30, 10})).background = {0, 1, 0, 1};
    const std::vector<std::size_t> order{0, 2, 1};
    const EffectInputs effects{.cache_layers = cache_layers};
    BuildInputs in = v.inputs(1);
    in.paint_order = order;
    in.effects = &effects;
    PaintTables t;
    build(in, t);
    std::vector<Vec4> fills;
    for (const draw::Instance& i : t.list.instances) {
      if (i.params.y == 0) fills.push_back(i.fill);
    }
    EXPECT_EQ(fills, (std::vector<Vec4>{{0, 1, 0, 1}, {1, 0, 0, 1}})) << cache_layers;
  }
}

// Tables kept from frame to frame (with the geometry and plain snap they keep for each position) give
// the display list, drawn rectangles and states a build from fresh tables gives, as the
// inputs that place the nodes change from frame to frame. (A scaled node is left out:
// its snap layer follows its own motion from frame to frame by design.)
TEST(Build, KeptTablesDrawWhatFreshTablesDraw) {
  View v;
  FlatNode& root = v.add(1, std::nullopt, {0, 0, 200, 100});
  v.decoration(root).clip = true;
  FlatNode& row = v.add(2, 0, {10, 10, 190, 40});
  paint_mut(row).background = {0.9f, 0.9f, 0.9f, 1};
  paint_mut(row).border_width = 1;
  paint_mut(row).border_color = {0.2f, 0.2f, 0.2f, 1};
  paint_mut(row).radii = {4, 4, 4, 4};
  paint_mut(v.add(3, 1, {20, 15, 60, 35})).background = {1, 0, 0, 1};
  paint_mut(v.add(4, 0, {10, 50, 190, 80})).background = {0, 0, 1, 0.5f};
  struct Step {
    const char* what;
    float scale;
    std::optional<float> view_offset;
  };
  const Step steps[] = {
      {"first frame", 1, std::nullopt},  {"unchanged", 1, std::nullopt},
      {"scrolled", 1, 12.5f},            {"scrolled on", 1, 13.25f},
      {"device scale 2", 2, 13.25f},     {"back at the top", 2, std::nullopt},
      {"a zero offset", 2, 0.0f},        {"a negative zero offset", 2, -0.0f},
  };
  PaintTables kept;
  for (const Step& s : steps) {
    BuildInputs in = v.inputs(s.scale);
    in.view_offset_y = s.view_offset;
    build(in, kept);
    PaintTables fresh;
    build(in, fresh);
    const auto& a = kept.list.instances;
    const auto& b = fresh.list.instances;
    ASSERT_EQ(a.size(), b.size()) << s.what;
    EXPECT_FALSE(a.empty()) << s.what;
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(draw::Instance)), 0) << s.what;
    EXPECT_EQ(kept.drawn_rect, fresh.drawn_rect) << s.what;
    EXPECT_EQ(kept.drawn_scale, fresh.drawn_scale) << s.what;
    for (std::size_t i = 0; i < v.nodes.size(); ++i) {
      EXPECT_EQ(kept.states[i].child_clip, fresh.states[i].child_clip) << s.what << " node " << i;
      EXPECT_EQ(kept.states[i].zoom_origins, fresh.states[i].zoom_origins) << s.what << " node " << i;
      EXPECT_EQ(kept.states[i].snap_reference, fresh.states[i].snap_reference) << s.what << " node " << i;
    }
  }
}

TEST(Build, RootUnderAViewOffsetStartsShifted) {
  View v;
  paint_mut(v.add(1, std::nullopt, {0, 120, 100, 150})).background = {1, 1, 1, 1};
  BuildInputs in = v.inputs(1);
  in.view_offset_y = 120;
  PaintTables t;
  build(in, t);
  EXPECT_EQ(t.states[0].translation, (std::array<float, 2>{0, -120}));
  EXPECT_EQ(t.states[0].layout_shift, (std::array<float, 2>{0, -120}));
  EXPECT_EQ(t.drawn_rect[0], (DrawnRect{0, 0, 100, 30}));
}

// One player whose current frame the test chooses.
class OneVideo : public VideoFrames {
 public:
  std::optional<Frame> paint_video(draw::NativeSurface&) override { return Frame{.generation = generation}; }
  std::uint64_t player_state(std::uint64_t hash, const draw::NativeSurface&) override { return hash; }
  std::uint64_t identity(const draw::NativeSurface&) override { return 5; }
  std::uint64_t generation = 1;
};

TEST(Build, ANewVideoFrameRaisesTheDirtyAndVideoFrameFlags) {
  View v;
  FlatNode& n = v.add(1, std::nullopt, {0, 0, 100, 100});
  paint_mut(n).background = {0, 0, 0, 1};
  v.decoration(n).video = el::VideoSource{.surface = std::make_shared<draw::NativeSurface>()};
  OneVideo video;
  EffectInputs ex;
  ex.video = &video;
  BuildInputs in = v.inputs(1);
  in.effects = &ex;
  PaintTables t;
  struct Frame {
    std::uint64_t generation;
    bool raised;
  };
  for (const Frame f : {Frame{1, true}, Frame{1, false}, Frame{2, true}}) {
    SCOPED_TRACE(f.generation);
    video.generation = f.generation;
    t.dirty = false;
    t.video_frame = false;  // the host took the last frame
    build(in, t);
    EXPECT_EQ(t.dirty, f.raised);
    EXPECT_EQ(t.video_frame, f.raised);
  }
}

TEST(Build, LeavingNodesTakeNoInput) {
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  for (commit::NodeId id : {2, 3}) {
    FlatNode& button = v.add(id, 0, {10.0f * static_cast<float>(id), 0, 10.0f * static_cast<float>(id) + 5, 5});
    button.handlers = el::Rc<el::Handlers>::make({});
    button.handlers.make_mut().on_press = el::TxHandler([](auto&&...) {});
  }
  const std::vector<std::uint8_t> leaving{0, 1, 0};
  BuildInputs in = v.inputs(1);
  in.exiting = leaving;
  PaintTables t;
  build(in, t);
  ASSERT_EQ(t.regions.hits.size(), 1u);
  EXPECT_EQ(t.regions.hits[0].node, 3u);
}

// A pressed element is drawn at its press scale about its origin, and keeps its whole
// unpressed rectangle as its hit target; without a press look the value is not read.
TEST(Build, PressScaleShrinksTheDrawingNotTheTarget) {
  struct Case {
    const char* name;
    bool press_look;
    float drawn_scale;
  };
  for (const Case& c : {Case{"press look", true, 0.9f}, Case{"no press look", false, 1.0f}}) {
    SCOPED_TRACE(c.name);
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    FlatNode& button = v.add(2, 0, {20, 20, 120, 70});
    paint_mut(button).background = {1, 1, 1, 1};
    button.handlers = el::Rc<el::Handlers>::make({});
    button.handlers.make_mut().on_press = el::TxHandler([](auto&&...) {});
    if (c.press_look) {
      commit::visual_mut(button).hover_style = el::Rc<el::HoverStyle>::make(el::HoverStyle{.press_scale = 0.9f});
    }
    v.scene.set1(2, el::prop_id(el::MotionProp::press_scale), kelp_motion::ValueKind::Ratio, 0.9f);
    PaintTables t;
    build(v.inputs(1), t);
    EXPECT_NEAR(t.drawn_rect[1].w, 100 * c.drawn_scale, 1e-3);
    EXPECT_NEAR(t.drawn_rect[1].h, 50 * c.drawn_scale, 1e-3);
    EXPECT_NEAR(t.drawn_scale[1], c.drawn_scale, 1e-6);
    ASSERT_EQ(t.regions.hits.size(), 1u);
    const Vec4& hit = t.regions.hits[0].rect;
    EXPECT_NEAR(hit.x, 20, 0.02);
    EXPECT_NEAR(hit.y, 20, 0.02);
    EXPECT_NEAR(hit.z, 120, 0.02);
    EXPECT_NEAR(hit.w, 70, 0.02);
  }
}

// A node on its way to a new place is snapped from where it comes to rest (the snapper
// keeps its history while it moves); once it rests it is snapped plainly and its
// history goes.
TEST(Build, NodeOnItsWayIsSnappedFromWhereItComesToRest) {
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  FlatNode& box = v.add(2, 0, {10.25f, 10, 50.25f, 30});
  paint_mut(box).background = {1, 1, 1, 1};
  kelp_motion::TravelSpec slide;
  slide.x = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.3f, 0.0f));
  slide.y = slide.x;
  const auto step = [&](double seconds) {
    for (int k = 0; k < static_cast<int>(seconds / 0.016); ++k) {
      v.scene.store.set_time(v.scene.store.time() + 0.016);
      v.scene.frame();
    }
  };
  v.scene.place_with(2, {60.25f, 10, 40, 20}, slide, {0, 0, 0, 0});
  step(0.05);
  PaintTables t;
  build(v.inputs(1), t);
  const float x = v.scene.resolved(2)->rect[0];
  ASSERT_GT(x, 11.0f);
  ASSERT_LT(x, 59.0f);
  ASSERT_EQ(t.list.instances.size(), 1u);
  EXPECT_EQ(t.list.instances[0].rect.x, std::floor(x + 0.5f));  // snapped where it stands
  EXPECT_TRUE(t.pixel_snap.memos.contains(2));

  step(2.0);
  build(v.inputs(1), t);
  EXPECT_EQ(t.list.instances[0].rect.x, 60.0f);
  EXPECT_FALSE(t.pixel_snap.memos.contains(2));
}

// A node with a scale of its own opens a snap layer. While the layer moves its edges are
// not yet whole and the snapper asks for more frames; once the layer has rested for the
// settle time they are whole and it asks for none.
TEST(Build, ScaledNodeOnItsWayAsksForFramesUntilItsEdgesAreWhole) {
  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  FlatNode& box = v.add(2, 0, {10.25f, 10, 50.25f, 30});
  paint_mut(box).background = {1, 1, 1, 1};
  box.scale = 0.999f;
  kelp_motion::TravelSpec slide;
  slide.x = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.3f, 0.0f));
  slide.y = slide.x;
  const auto step = [&](double seconds) {
    for (int k = 0; k < static_cast<int>(seconds / 0.016); ++k) {
      v.scene.store.set_time(v.scene.store.time() + 0.016);
      v.scene.frame();
    }
  };
  PaintTables t;
  const auto build_now = [&] {
    BuildInputs in = v.inputs(1);
    in.frame_time = v.scene.store.time();
    build(in, t);
  };
  build_now();
  v.scene.place_with(2, {60.25f, 10, 40, 20}, slide, {0, 0, 0, 0});
  step(0.05);
  build_now();
  EXPECT_EQ(t.pixel_snap.records.size(), 1u);
  EXPECT_TRUE(t.pixel_snap.converging);
  step(2.0);
  build_now();  // it moved since the last build
  step(0.2);
  build_now();
  EXPECT_FALSE(t.pixel_snap.converging);
  const draw::Vec4 r = t.list.instances[0].rect;
  EXPECT_EQ(r.x, std::trunc(r.x));
  EXPECT_EQ(r.x + r.z, std::trunc(r.x + r.z));
}

// Each build starts the text frame: the glyph atlas forgets which pages the last frame
// used (so full pages can be reused), and the glyph runs kept for text that is gone are
// dropped. Before, nothing started it: the atlas only ever grew until new glyphs found
// no room, and the runs of every text ever drawn stayed in memory.
TEST(Build, EachBuildStartsTheTextFrame) {
  text::TextCx cx({}, "Inter", "Inter");
  base::Rc<text::TextLayout> gone = text::layout_plain(cx, "Hello you", {}, {}, 0, 1, text::unbounded);
  std::vector<text::GlyphQuad> quads;
  text::draw_layout_glyphs(cx, gone, 0, 10, quads, 1, -INFINITY, INFINITY);
  ASSERT_FALSE(quads.empty());
  ASSERT_TRUE(cx.atlas.page(0).used_this_frame);
  const std::size_t runs = text::layout_glyph_cache_size(cx);
  const std::uint64_t frame = cx.paint_frame;
  text::clear_caches(cx);  // the text is gone: no layout cache holds it any more
  gone = {};

  View v;
  v.add(1, std::nullopt, {0, 0, 200, 100});
  BuildInputs in = v.inputs(1);
  in.text = &cx;
  PaintTables t;
  build(in, t);
  EXPECT_EQ(cx.paint_frame, frame + 1);
  EXPECT_TRUE(cx.atlas.page(0).used_last_frame);
  EXPECT_FALSE(cx.atlas.page(0).used_this_frame);
  EXPECT_EQ(text::layout_glyph_cache_size(cx), runs - 1);
}

// Hover against the frame just built, queueing the events its change fires.
class QueueingHover : public HoverRefresh {
 public:
  QueueingHover(runtime::EventQueue& queue, bool changes, int queues)
      : queue_(queue), changes_(changes), queues_(queues) {}
  bool update() override {
    ++calls;
    for (int k = 0; k < queues_; ++k) queue_.push(runtime::InputEvent(runtime::EventKind::hover, "button"));
    return changes_;
  }
  int calls = 0;

 private:
  runtime::EventQueue& queue_;
  bool changes_;
  int queues_;
};

TEST(Build, AnotherPassWhenHoverChangedOrEventsWereQueued) {
  struct Case {
    const char* name;
    bool pointer_known;
    bool hover_changes;
    int hover_queues;
    std::size_t queued_before;
    bool want;
    int calls;
  };
  const std::vector<Case> cases = {
      {"hover changed", true, true, 0, 0, true, 1},
      {"events queued without a change", true, false, 1, 0, true, 1},
      {"nothing happened", true, false, 0, 0, false, 1},
      {"events queued before the build do not count", true, false, 0, 3, false, 1},
      {"no pointer position: hover is not asked", false, true, 2, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View v;
    v.add(1, std::nullopt, {0, 0, 100, 100});
    runtime::EventQueue queue;
    for (std::size_t k = 0; k < c.queued_before; ++k) queue.push(runtime::InputEvent(runtime::EventKind::press, "x"));
    QueueingHover hover(queue, c.hover_changes, c.hover_queues);
    BuildInputs in = v.inputs(1);
    in.pointer_known = c.pointer_known;
    in.hover = &hover;
    in.events = &queue;
    PaintTables t;
    EXPECT_EQ(build(in, t), c.want);
    EXPECT_EQ(hover.calls, c.calls);
  }
}

// A focused field whose leaving copy (same key path) still fades out shows no caret and
// places no input method until the copy is gone.
TEST(Build, CaretWaitsForTheLeavingCopyOfItsField) {
  for (const float ghost_opacity : {0.3f, 0.0f}) {
    SCOPED_TRACE(ghost_opacity);
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    for (commit::NodeId id : {2, 3}) {
      FlatNode& f = v.add(id, 0, {10, 10, 110, 30});
      f.key_path = "form/name";
      f.text = el::Rc<el::TextBody>::make(el::TextBody(std::string()));
      f.text_layout = el::Rc<text::ParaLayout>::make({});
      f.edit = el::Rc<el::EditField>::make({});
    }
    v.scene.set1(3, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Ratio, ghost_opacity);
    const std::vector<std::uint8_t> leaving{0, 0, 1};
    BuildInputs in = v.inputs(1);
    in.exiting = leaving;
    in.focused_key = "form/name";
    PaintTables t;
    build(in, t);
    EXPECT_EQ(t.ime_area.has_value(), ghost_opacity == 0.0f);
  }
}

// An input-method target reports its box only into an empty area: a field's caret later
// in the walk overwrites it, and a target after a field's caret leaves the caret's area.
TEST(Build, InputMethodTargetFillsOnlyAnEmptyArea) {
  enum class Part { target, hidden_target, field };
  const auto area_of = [](std::initializer_list<Part> parts) {
    View v;
    v.add(1, std::nullopt, {0, 0, 200, 100});
    commit::NodeId id = 2;
    for (const Part p : parts) {
      if (p == Part::field) {
        FlatNode& f = v.add(id++, 0, {10, 10, 110, 30});
        f.key_path = "form/name";
        f.text = el::Rc<el::TextBody>::make(el::TextBody(std::string()));
        f.text_layout = el::Rc<text::ParaLayout>::make({});
        f.edit = el::Rc<el::EditField>::make({});
      } else {
        FlatNode& t = v.add(id++, 0, {20, 30, 60, 40});
        t.ime_target = true;
        t.hidden = p == Part::hidden_target;
      }
    }
    BuildInputs in = v.inputs(2);
    in.focused_key = "form/name";
    PaintTables t;
    build(in, t);
    return t.ime_area;
  };
  const ImeArea box{.x = 20, .y = 30, .w = 40, .h = 10};  // points, whatever the device scale
  const std::optional<ImeArea> caret = area_of({Part::field});
  ASSERT_TRUE(caret.has_value());
  ASSERT_NE(*caret, box);
  EXPECT_EQ(area_of({Part::target}), box);
  EXPECT_EQ(area_of({Part::hidden_target}), std::nullopt);
  EXPECT_EQ(area_of({Part::target, Part::field}), caret);
  EXPECT_EQ(area_of({Part::field, Part::target}), caret);
  EXPECT_EQ(area_of({Part::hidden_target, Part::target}), box);
}

// Video frames are chosen for the later of now and the expected presentation, and only
// on a real-time clock.
TEST(Build, PresentInstant) {
  using Clock = std::chrono::steady_clock;
  View v;
  v.add(1, std::nullopt, {0, 0, 100, 100});
  BuildInputs in = v.inputs(1);
  PaintTables t;
  build(in, t);
  EXPECT_FALSE(t.present_instant.has_value());  // virtual clock

  in.real_time_clock = true;
  const Clock::time_point before = Clock::now();
  build(in, t);
  ASSERT_TRUE(t.present_instant.has_value());
  EXPECT_GE(*t.present_instant, before);
  EXPECT_LE(*t.present_instant, Clock::now());

  in.presentation = Clock::now() + std::chrono::hours(1);
  build(in, t);
  EXPECT_EQ(t.present_instant, in.presentation);
  in.presentation = before - std::chrono::hours(1);  // already past: now
  build(in, t);
  ASSERT_TRUE(t.present_instant.has_value());
  EXPECT_GE(*t.present_instant, before);
}

}  // namespace
}  // namespace kelp::paint::build
