#include "kelp/paint/build/box_memo.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A plain box (fill, border, corners, a hover colour) under a root, built through the
// whole display-list build.
struct BoxView {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  float scale = 2;
  std::optional<float> offset_y;

  explicit BoxView(bool filled) {
    testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 200, 100});
    const commit::Rect r = filled ? commit::Rect{10.25f, 20, 60.25f, 50} : commit::Rect{10.25f, 10, 190.25f, 90};
    FlatNode& box = testing::add_laid_out(nodes, scene, 2, 0, r);
    // A large outlined box has no fill: its border is drawn in bands.
    if (filled) paint_mut(box).background = {0.9f, 0.9f, 0.95f, 1};
    paint_mut(box).border_width = 1;
    paint_mut(box).border_color = {0.5f, 0.5f, 0.6f, 1};
    paint_mut(box).radii = {4, 4, 4, 4};
    paint_mut(box).further_colors[0] = {0, 0, 0, 0.1f};
  }
  FlatNode& box() { return nodes[1]; }
  el::Decoration& root_decoration() {
    FlatNode& root = nodes[0];
    if (!paint_of(root).decoration) paint_mut(root).decoration = el::Rc<el::Decoration>::make({});
    return paint_mut(root).decoration.make_mut();
  }
  std::vector<draw::Instance> build_with(PaintTables& t) {
    scene.rebuild_order();
    scene.resolve();
    build({.nodes = nodes, .scene = &scene, .scale = scale, .viewport = {200, 100}, .view_offset_y = offset_y}, t);
    return t.list.instances;
  }
};

// A box whose inputs stay the same draws again what it drew; any input that changes
// shows in the next frame just as in a build with nothing kept.
TEST(KeptBoxes, FrameAfterAChangeMatchesAFreshBuild) {
  const auto colour = [](BoxView& v, el::MotionProp p, std::array<float, 4> c) {
    v.scene.set4(2, el::prop_id(p), kelp_motion::ValueKind::Color, c);
  };
  struct Case {
    const char* what;
    std::function<void(BoxView&)> change;
  };
  const std::vector<Case> cases{
      {"fill",
       [](BoxView& v) {
         paint_mut(v.box()).background = {1, 0, 0, 1};
       }},
      {"border colour",
       [](BoxView& v) {
         paint_mut(v.box()).border_color = {0, 0, 1, 1};
       }},
      {"border width", [](BoxView& v) { paint_mut(v.box()).border_width = 2; }},
      {"corners",
       [](BoxView& v) {
         paint_mut(v.box()).radii = {4, 0, 4, 0};
       }},
      {"continuous corners",
       [](BoxView& v) {
         paint_mut(v.box()).radii = {-4, -4, -4, -4};
       }},
      {"clip", [](BoxView& v) { v.root_decoration().clip = true; }},
      {"soft edge",
       [](BoxView& v) {
         v.root_decoration().clip = true;
         v.root_decoration().edge_fade = el::EdgeFade{.left = 40, .right = 40, .top = 40, .bottom = 40};
       }},
      {"device scale", [](BoxView& v) { v.scale = 1.5f; }},
      {"place", [](BoxView& v) { v.offset_y = 3.0f; }},
      {"opacity", [](BoxView& v) { testing::set_element_opacity(v.box(), v.scene, 0.5f); }},
      {"hover",
       [](BoxView& v) { v.scene.set1(2, el::prop_id(el::MotionProp::hover), kelp_motion::ValueKind::Ratio, 1); }},
      {"animated fill",
       [&](BoxView& v) {
         colour(v, el::MotionProp::fill, {0, 1, 0, 1});
       }},
      {"animated border",
       [&](BoxView& v) {
         colour(v, el::MotionProp::border_colour, {1, 0, 1, 1});
       }},
      {"animated bottom border",
       [&](BoxView& v) {
         colour(v, el::MotionProp::bottom_border_colour, {1, 1, 0, 1});
       }},
  };
  for (const bool filled : {true, false}) {
    for (const Case& c : cases) {
      BoxView v(filled);
      PaintTables kept;
      const std::vector<draw::Instance> before = v.build_with(kept);
      ASSERT_EQ(kept.plain_box_memo.entries[1].build, kept.plain_box_memo.build) << c.what;  // the box was kept
      if (!filled) {
        ASSERT_GT(before.size(), 2u) << c.what;  // the bands of the border
      }
      ASSERT_EQ(v.build_with(kept), before) << c.what;  // nothing changed: the same instances
      c.change(v);
      PaintTables fresh;
      const std::vector<draw::Instance> want = v.build_with(fresh);
      EXPECT_NE(want, before) << c.what;  // the change is drawn
      EXPECT_EQ(v.build_with(kept), want) << c.what;
    }
  }
}

// Every input of a plain box, a zero's sign included, changes the key.
TEST(KeptBoxes, EveryInputChangesTheKey) {
  const PlainBoxInputs base{.snapped = {1, 2, 30, 40},
                            .scene_radii = {1, 1, 1, 1},
                            .declared_radii = {2, 2, 2, 2},
                            .clip = draw::CLIP_UNBOUNDED,
                            .fill = {0.5f, 0.5f, 0.5f, 1}};
  const std::vector<std::function<void(PlainBoxInputs&)>> changes{
      [](PlainBoxInputs& in) { in.snapped.w = 41; },
      [](PlainBoxInputs& in) { in.scene_radii[3] = 2; },
      [](PlainBoxInputs& in) { in.declared_radii[0] = -2; },
      [](PlainBoxInputs& in) { in.total_scale = 1.01f; },
      [](PlainBoxInputs& in) { in.device_scale = 2; },
      [](PlainBoxInputs& in) { in.paint_opacity = 0.5f; },
      [](PlainBoxInputs& in) { in.clip.y = 0; },
      [](PlainBoxInputs& in) { in.fades[2] = -0.0f; },
      [](PlainBoxInputs& in) { in.fill.a = 0.5f; },
      [](PlainBoxInputs& in) { in.overlay.w = 0.1f; },
      [](PlainBoxInputs& in) { in.border_width = 1; },
      [](PlainBoxInputs& in) { in.border_colour.g = 1; },
      [](PlainBoxInputs& in) { in.bottom_track = true; },
      [](PlainBoxInputs& in) { in.bottom_colour.b = 1; },
      [](PlainBoxInputs& in) { in.srgb_blend = true; },
      [](PlainBoxInputs& in) { in.window_blend = false; },
  };
  const PlainBoxKey key = plain_box_key(base);
  for (std::size_t k = 0; k < changes.size(); ++k) {
    PlainBoxInputs in = base;
    changes[k](in);
    EXPECT_NE(plain_box_key(in), key) << "change " << k;
  }
}

// A position takes back what it drew, however many instances, only in the next build and
// only for its key; after a build that passed it by it is drawn afresh.
TEST(KeptBoxes, ReplayOnlyForTheKeptKeyInTheNextBuild) {
  PlainBoxMemo memo;
  draw::Instance a{};
  a.rect = {1, 2, 3, 4};
  draw::Instance b{};
  b.rect = {5, 6, 7, 8};
  const std::vector<draw::Instance> drew{a, b, a};
  const PlainBoxKey key = plain_box_key({.fill = {1, 0, 0, 1}});
  const PlainBoxKey other = plain_box_key({.fill = {0, 1, 0, 1}});
  std::vector<draw::Instance> out;
  begin_plain_box_memo(memo, 2);
  EXPECT_EQ(replay_plain_box(memo, 1, key, out), nullptr);  // nothing kept yet
  keep_plain_box(memo, 1, key, {.signed_radii = {5, 5, 5, 5}}, drew);
  begin_plain_box_memo(memo, 2);
  EXPECT_EQ(replay_plain_box(memo, 0, key, out), nullptr);
  EXPECT_EQ(replay_plain_box(memo, 1, other, out), nullptr);
  EXPECT_TRUE(out.empty());
  const PlainBoxDrawn* drawn = replay_plain_box(memo, 1, key, out);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->signed_radii, (std::array<float, 4>{5, 5, 5, 5}));
  EXPECT_EQ(out, drew);
  begin_plain_box_memo(memo, 2);  // taken back, so kept for the build after
  out.clear();
  ASSERT_NE(replay_plain_box(memo, 1, key, out), nullptr);
  EXPECT_EQ(out, drew);
  begin_plain_box_memo(memo, 2);  // a build that does not reach the position
  begin_plain_box_memo(memo, 2);
  EXPECT_EQ(replay_plain_box(memo, 1, key, out), nullptr);
}

}  // namespace
}  // namespace kelp::paint::build
