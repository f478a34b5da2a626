// A label whose frame moved: while its frame track runs, and on the frame it comes to
// rest, its visit is made afresh; once the track rests, and after the scene let it go,
// the visit is taken back, as a label that never moved. Each build draws what a build
// that keeps nothing draws.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"
#include "kelp/paint/build/visit_memo.h"

namespace kelp::paint::build::resting_frame_visit {
namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr commit::NodeId kLabel = 11;

struct LabelView {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  std::size_t label = 0;

  LabelView() {
    testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 200, 120});
    commit::FlatNode& box = testing::add_laid_out(nodes, scene, 10, 0, {8, 4, 192, 32});
    paint_mut(box).background = {0.95f, 0.95f, 0.97f, 1};
    paint_mut(box).border_width = 1;
    paint_mut(box).border_color = {0.8f, 0.8f, 0.85f, 1};
    commit::FlatNode& text = testing::add_laid_out(nodes, scene, kLabel, 1, {16, 10, 56, 26});
    paint_mut(text).background = {0.2f, 0.4f, 0.9f, 1};
    label = nodes.size() - 1;
  }
  // The label widens under a spring, its flat rect taking the new layout as a commit's.
  void widen() {
    scene.place_with(kLabel, {8, 6, 80, 16}, spring(), {0, 0, 0, 0});
    nodes[label].rect = {16, 10, 96, 26};
  }
  static kelp_motion::TravelSpec spring() {
    kelp_motion::TravelSpec t;
    t.x = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.2f, 0.0f));
    t.y = t.x;
    return t;
  }
  void frame() {
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
  }
  void settle() {
    for (int k = 0; k < 200 && scene.store.is_running(kLabel, kelp_motion::prop::Frame); ++k) frame();
  }
  struct Drawn {
    std::vector<draw::Instance> instances;
    std::vector<HitRegion> hits;
    std::vector<Vec4> pointer_rects;
    std::vector<DrawnRect> drawn_rect;
    std::vector<std::uint8_t> on_screen;
    bool operator==(const Drawn&) const = default;
  };
  Drawn build_with(PaintTables& t) {
    scene.rebuild_order();
    scene.resolve();
    build({.nodes = nodes, .scene = &scene, .scale = 2, .viewport = {200, 120}}, t);
    return {t.list.instances, t.regions.hits, t.regions.pointer_rects, t.drawn_rect, t.on_screen};
  }
};

TEST(RestingFrameVisit, TheLabelIsTakenBackOnceItsFrameTrackRests) {
  struct Case {
    const char* what;
    std::function<void(LabelView&)> to_state;
    bool tracked;  // the label holds a frame track in the state
    bool taken_back;
  };
  const std::vector<Case> cases{
      {"no track", [](LabelView&) {}, false, true},
      {"in motion",
       [](LabelView& v) {
         v.widen();
         v.frame();
         v.frame();
       },
       true, false},
      {"resting",
       [](LabelView& v) {
         v.widen();
         v.settle();
       },
       true, true},
      {"let go",
       [](LabelView& v) {
         v.widen();
         v.settle();
         v.frame();
       },
       false, true},
  };
  for (const Case& c : cases) {
    LabelView v;
    PaintTables kept;
    v.build_with(kept);
    v.build_with(kept);
    c.to_state(v);
    ASSERT_EQ(v.scene.store.find(kLabel, kelp_motion::prop::Frame).has_value(), c.tracked) << c.what;
    ASSERT_EQ(v.scene.frame_let_go(kLabel), c.what == std::string_view("let go")) << c.what;
    PaintTables fresh;
    const LabelView::Drawn want = v.build_with(fresh);
    EXPECT_EQ(v.build_with(kept), want) << c.what;  // the label's rect changed: made afresh
    EXPECT_EQ(v.build_with(kept), want) << c.what;  // taken back where it may be
    const auto fate = static_cast<VisitFate>(kept.visit_memo.fates[v.label]);
    EXPECT_EQ(fate == VisitFate::taken_back, c.taken_back) << c.what;
  }
}

}  // namespace
}  // namespace kelp::paint::build::resting_frame_visit
