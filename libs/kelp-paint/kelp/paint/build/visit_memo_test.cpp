#include "kelp/paint/build/visit_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/control.h"
#include "kelp/el/handlers.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/text_body.h"
#include "kelp/el/text_pill.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"
#include "kelp/text/icon.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A clipping list of rows (a filled, bordered box holding a label) under a root, built
// through the whole display-list build as the frames between two commits are.
struct RowsView {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  float scale = 2;
  std::array<float, 2> viewport{200, 120};
  std::optional<float> offset_y;
  std::vector<std::uint8_t> modal;
  ContentPainter* content = nullptr;

  RowsView() {
    testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 200, 120});
    testing::add_laid_out(nodes, scene, 2, 0, {0, 0, 200, 120});
    paint_mut(nodes[1]).decoration = el::Rc<el::Decoration>::make({});
    paint_mut(nodes[1]).decoration.make_mut().clip = true;
    for (std::uint32_t row = 0; row < 3; ++row) {
      const float y = 4.25f + 30.0f * static_cast<float>(row);
      FlatNode& box = testing::add_laid_out(nodes, scene, 10 + 2 * row, 1, {8, y, 192, y + 28});
      paint_mut(box).background = {0.95f, 0.95f, 0.97f, 1};
      paint_mut(box).border_width = 1;
      paint_mut(box).border_color = {0.8f, 0.8f, 0.85f, 1};
      paint_mut(box).radii = {6, 6, 6, 6};
      box.handlers = el::Rc<el::Handlers>::make({});
      box.handlers.make_mut().on_press = el::TxHandler([](auto&&...) {});
      const auto box_index = static_cast<std::uint32_t>(nodes.size() - 1);
      testing::add_laid_out(nodes, scene, 11 + 2 * row, box_index, {16, y + 6, 100, y + 22});
    }
  }
  // What one build leaves that later steps read.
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
    build({.nodes = nodes,
           .scene = &scene,
           .scale = scale,
           .viewport = viewport,
           .view_offset_y = offset_y,
           .modal_mask = modal,
           .content = content},
          t);
    return {t.list.instances, t.regions.hits, t.regions.pointer_rects, t.drawn_rect, t.on_screen};
  }
  std::size_t taken_back(const PaintTables& t) const {
    return static_cast<std::size_t>(
        std::ranges::count(t.visit_memo.fates, static_cast<std::uint8_t>(VisitFate::taken_back)));
  }
};

// Frames that read what the last one read take every visit back and draw the same; a
// change of anything a visit reads shows in the next frame just as in a build with
// nothing kept, and only the visits it reaches are made afresh.
TEST(KeptVisits, FrameAfterAChangeMatchesAFreshBuild) {
  struct Case {
    const char* what;
    std::function<void(RowsView&)> change;
  };
  const std::vector<Case> cases{
      {"a record written in place",
       [](RowsView& v) {
         paint_mut(v.nodes[2]).background = {1, 0, 0, 1};
       }},
      {"a record replaced",
       [](RowsView& v) {
         el::PaintProps props = paint_of(v.nodes[4]);
         props.radii = {2, 2, 2, 2};
         v.nodes[4].props = el::Rc<el::PaintProps>::make(std::move(props));
       }},
      {"a resolved place",
       [](RowsView& v) {
         v.scene.retarget2(10, kelp_motion::prop::Offset, kelp_motion::Invalidation::Offset, {0, 3.5f});
       }},
      {"a settled colour track",
       [](RowsView& v) {
         v.scene.set4(12, el::prop_id(el::MotionProp::fill), kelp_motion::ValueKind::Color, {0, 1, 0, 1});
       }},
      {"the parent's opacity", [](RowsView& v) { testing::set_element_opacity(v.nodes[1], v.scene, 0.5f); }},
      {"device scale", [](RowsView& v) { v.scale = 1.5f; }},
      {"viewport",
       [](RowsView& v) {
         v.viewport = {200, 40};
       }},
      {"view offset", [](RowsView& v) { v.offset_y = 3.0f; }},
      {"modal mask",
       [](RowsView& v) {
         v.modal.assign(v.nodes.size(), 1);
         v.modal[6] = 0;
       }},
  };
  for (const Case& c : cases) {
    RowsView v;
    PaintTables kept;
    const RowsView::Drawn first = v.build_with(kept);
    v.build_with(kept);  // kept
    ASSERT_EQ(v.build_with(kept), first) << c.what;
    ASSERT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;  // every visit taken back
    ASSERT_FALSE(first.hits.empty());
    c.change(v);
    PaintTables fresh;
    const RowsView::Drawn want = v.build_with(fresh);
    EXPECT_NE(want, first) << c.what;  // the change is drawn
    EXPECT_EQ(v.build_with(kept), want) << c.what;
    EXPECT_LT(v.taken_back(kept), v.nodes.size()) << c.what;
    EXPECT_EQ(v.build_with(kept), want) << c.what;  // and the frame after
  }
}

// Whatever a kept visit is taken back against beyond its records (its key, and what the
// build asks of every visit: motion tracks, an interaction record, a scale...) makes the
// label's visit afresh once it changes, and the frame draws what a build that keeps
// nothing draws, in that frame and the next.
TEST(KeptVisits, AChangedKeyOrReplayInputMakesTheVisitAfresh) {
  struct Case {
    const char* what;
    std::function<void(RowsView&)> change;
  };
  constexpr std::size_t label = 3;  // the first row's label, id 11
  const std::vector<Case> cases{
      {"role", [](RowsView& v) { v.nodes[label].role = "button"; }},
      {"inert", [](RowsView& v) { v.nodes[label].inert = true; }},
      {"hidden", [](RowsView& v) { v.nodes[label].hidden = true; }},
      {"group rest", [](RowsView& v) { v.nodes[label].group_rest = true; }},
      {"layout rectangle", [](RowsView& v) { v.nodes[label].rect.x1 += 1; }},
      {"insets", [](RowsView& v) { v.nodes[label].insets.left = 2; }},
      {"text cut", [](RowsView& v) { commit::set_text_fit(v.nodes[label], commit::TextCut{.start = 0, .end = 1}); }},
      {"a motion track",
       [](RowsView& v) {
         v.scene.store.jump4(11, el::prop_id(el::MotionProp::fill), kelp_motion::ValueKind::Color, {0, 0, 1, 1});
       }},
      {"an interaction record", [](RowsView& v) { v.nodes[label].interaction = el::Rc<el::ControlRecord>::make({}); }},
      {"a scale", [](RowsView& v) { v.nodes[label].scale = 1.5f; }},
      {"an input-method target", [](RowsView& v) { v.nodes[label].ime_target = true; }},
  };
  for (const Case& c : cases) {
    RowsView v;
    PaintTables kept;
    v.build_with(kept);
    v.build_with(kept);
    v.build_with(kept);
    ASSERT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;
    c.change(v);
    PaintTables fresh;
    const RowsView::Drawn want = v.build_with(fresh);
    EXPECT_EQ(v.build_with(kept), want) << c.what;
    EXPECT_NE(static_cast<VisitFate>(kept.visit_memo.fates[label]), VisitFate::taken_back) << c.what;
    EXPECT_EQ(v.build_with(kept), want) << c.what;  // and the frame after
  }
}

// A box whose motion track has settled is taken back; once a change to its track makes it
// afresh, the label it holds is taken back while the box leaves the state it left
// before; once that state changes, the label is visited afresh too.
TEST(KeptVisits, ATrackedBoxLetsItsLabelBeTakenBackWhileItsStateStays) {
  RowsView v;
  const auto fill = el::prop_id(el::MotionProp::fill);
  for (const commit::NodeId box : {10u, 12u, 14u}) {
    v.scene.store.jump4(box, fill, kelp_motion::ValueKind::Color, {0.95f, 0.95f, 0.97f, 1});
  }
  PaintTables kept;
  const RowsView::Drawn first = v.build_with(kept);
  v.build_with(kept);
  EXPECT_EQ(v.build_with(kept), first);
  const auto fate = [&](std::size_t i) { return static_cast<VisitFate>(kept.visit_memo.fates[i]); };
  for (const std::size_t box : {2u, 4u, 6u}) {
    EXPECT_EQ(fate(box), VisitFate::taken_back) << box;
    EXPECT_EQ(fate(box + 1), VisitFate::taken_back) << box + 1;
  }
  struct Step {
    const char* what;
    std::function<void(RowsView&)> change;
    VisitFate label;
  };
  const std::vector<Step> steps{
      {"the track's colour",
       [&](RowsView& w) {
         w.scene.store.jump4(12, fill, kelp_motion::ValueKind::Color, {1, 0, 0, 1});
       },
       VisitFate::taken_back},
      {"the box's opacity", [](RowsView& w) { testing::set_element_opacity(w.nodes[4], w.scene, 0.5f); },
       VisitFate::made},
  };
  for (const Step& step : steps) {
    const RowsView::Drawn before = v.build_with(kept);
    step.change(v);
    PaintTables fresh;
    const RowsView::Drawn want = v.build_with(fresh);
    EXPECT_NE(want, before) << step.what;
    EXPECT_EQ(v.build_with(kept), want) << step.what;
    EXPECT_NE(fate(4), VisitFate::taken_back) << step.what;
    EXPECT_EQ(fate(5), step.label) << step.what;
  }
}

// Boxes whose colour tracks have settled are taken back while no change reaches their
// tracks. A change to one (its value, a track added or removed, a glide that runs and
// settles) makes that box afresh until its tracks settle again, a change to another
// box's tracks leaves it taken back, and every frame draws what a build that keeps
// nothing draws.
TEST(KeptVisits, SettledTracksAreTakenBackUntilTheyChange) {
  struct Case {
    const char* what;
    std::function<void(RowsView&)> change;
    bool drawn_changes;  // once settled, the frames draw otherwise than before the change
    bool taken_back;     // the frame after the change takes the box back
  };
  constexpr commit::NodeId box_id = 12;
  constexpr std::size_t box = 4;  // the second row's box
  const auto fill = el::prop_id(el::MotionProp::fill);
  const auto border = el::prop_id(el::MotionProp::border_colour);
  // Not the boxes' background: a box without its track draws otherwise.
  const std::array<float, 4> resting{0.5f, 0.6f, 0.9f, 1};
  const std::vector<Case> cases{
      {"no change", [](RowsView&) {}, false, true},
      // The store changed, not the box's tracks: the box's stamp is asked of the store.
      {"another box's track",
       [&](RowsView& v) {
         v.scene.store.jump4(14, fill, kelp_motion::ValueKind::Color, {1, 0, 0, 1});
       },
       true, true},
      {"the track's value",
       [&](RowsView& v) {
         v.scene.store.jump4(box_id, fill, kelp_motion::ValueKind::Color, {1, 0, 0, 1});
       },
       true, false},
      {"the value changed and changed back",
       [&](RowsView& v) {
         v.scene.store.jump4(box_id, fill, kelp_motion::ValueKind::Color, {1, 0, 0, 1});
         v.scene.store.jump4(box_id, fill, kelp_motion::ValueKind::Color, resting);
       },
       false, false},
      {"a track added",
       [&](RowsView& v) {
         v.scene.store.jump4(box_id, border, kelp_motion::ValueKind::Color, {0, 0, 1, 1});
       },
       true, false},
      {"the track removed",
       [&](RowsView& v) {
         const std::uint32_t t = *v.scene.store.find(box_id, fill);
         v.scene.store.unlink(box_id, t);
         v.scene.store.release_track(t);
       },
       true, false},
      {"a glide",
       [&](RowsView& v) {
         const std::uint32_t t = *v.scene.store.find(box_id, fill);
         auto glide =
             kelp_motion::Transition::of(kelp_motion::MotionSpec::tween(0.2f, kelp_motion::Easing::ease_in_out()));
         const float to[4] = {0, 0, 1, 1};
         v.scene.store.animate(t, to, glide);
       },
       true, false},
  };
  for (const Case& c : cases) {
    RowsView v;
    for (const commit::NodeId id : {10u, 12u, 14u}) {
      v.scene.store.jump4(id, fill, kelp_motion::ValueKind::Color, resting);
    }
    PaintTables kept;
    const RowsView::Drawn first = v.build_with(kept);
    v.build_with(kept);
    ASSERT_EQ(v.build_with(kept), first) << c.what;
    ASSERT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;  // the tracked boxes too
    c.change(v);
    const auto fate = [&] { return static_cast<VisitFate>(kept.visit_memo.fates[box]); };
    bool settled = false;
    RowsView::Drawn last;
    for (int f = 0; f < 30; ++f) {
      v.scene.store.set_time(v.scene.store.time() + 1.0 / 60.0);
      v.scene.store.step();
      PaintTables fresh;
      const RowsView::Drawn want = v.build_with(fresh);
      ASSERT_EQ(v.build_with(kept), want) << c.what << " frame " << f;
      if (f == 0) {
        EXPECT_EQ(fate() == VisitFate::taken_back, c.taken_back) << c.what;
      }
      last = want;
      // A box whose tracks have settled is taken back from the second frame after.
      const bool running = !v.scene.store.settled_stamp(box_id).has_value();
      if (running) {
        EXPECT_NE(fate(), VisitFate::taken_back) << c.what << " frame " << f;
        settled = false;
      } else if (settled) {
        EXPECT_EQ(fate(), VisitFate::taken_back) << c.what << " frame " << f;
      } else {
        settled = true;
      }
    }
    EXPECT_EQ(last != first, c.drawn_changes) << c.what;
    EXPECT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;
  }
}

// A label's scene record over the frames of a change (a motion, a removal and insertion,
// another node taking its slot): each frame draws what a build that keeps nothing draws,
// a label taken back holds the resolved record it held when its visit was kept, and a
// change the scene makes without a track left over lets every visit be taken back again.
TEST(KeptVisits, ResolvedRecordsOverFramesDrawAsAFreshBuild) {
  struct Case {
    const char* what;
    commit::NodeId id;  // the label whose record changes
    std::function<void(RowsView&)> change;
    bool rests_taken_back;  // no track is left once it settles
  };
  const auto reinsert = [](RowsView& v, commit::NodeId id) {
    const commit::FlatNode& n = *std::ranges::find(v.nodes, id, &commit::FlatNode::id);
    kelp_motion::SceneNodeSpec spec;
    spec.rect = {n.rect.x0, n.rect.y0, n.rect.x1 - n.rect.x0, n.rect.y1 - n.rect.y0};
    v.scene.insert(id, spec, false, 0);
  };
  const std::vector<Case> cases{
      {"an offset that springs", 11,
       [](RowsView& v) {
         v.scene.spring2(11, kelp_motion::prop::Offset, kelp_motion::ValueKind::Point, {0, 4}, 0.2f, 0);
       },
       false},
      {"an opacity that settles", 13,
       [](RowsView& v) {
         v.scene.spring1(13, kelp_motion::prop::Opacity, kelp_motion::Invalidation::Opacity, 0.25f, 0.2f, 0);
       },
       false},
      {"an offset that jumps", 11,
       [](RowsView& v) {
         v.scene.retarget2(11, kelp_motion::prop::Offset, kelp_motion::Invalidation::Offset, {0, 2});
       },
       false},
      {"removed from the scene and inserted again alike", 11,
       [&](RowsView& v) {
         v.scene.remove_id(11);
         reinsert(v, 11);
       },
       true},
      {"two labels inserted again, each in the other's slot", 13,
       [&](RowsView& v) {
         const std::optional<std::uint32_t> was_11 = v.scene.slot_of(11);
         v.scene.remove_id(11);
         v.scene.remove_id(13);
         reinsert(v, 11);
         reinsert(v, 13);
         EXPECT_EQ(v.scene.slot_of(13), was_11);  // 11's slot taken over
       },
       true},
  };
  for (const Case& c : cases) {
    RowsView v;
    const auto label =
        static_cast<std::size_t>(std::ranges::find(v.nodes, c.id, &commit::FlatNode::id) - v.nodes.begin());
    PaintTables kept;
    v.build_with(kept);
    v.build_with(kept);
    v.build_with(kept);
    ASSERT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;
    c.change(v);
    for (int f = 0; f < 40; ++f) {
      const std::optional<kelp_motion::ResolvedNode> last = v.scene.resolved(c.id);
      v.scene.store.set_time(v.scene.store.time() + 1.0 / 60.0);
      v.scene.frame();
      PaintTables fresh;
      const RowsView::Drawn want = v.build_with(fresh);
      ASSERT_EQ(v.build_with(kept), want) << c.what << " frame " << f;
      const auto fate = static_cast<VisitFate>(kept.visit_memo.fates[label]);
      if (f == 0) {
        EXPECT_NE(fate, VisitFate::taken_back) << c.what;
      }
      if (fate == VisitFate::taken_back) {
        ASSERT_TRUE(last) << c.what << " frame " << f;
        EXPECT_TRUE(kelp_motion::same_resolved(*last, *v.scene.resolved(c.id))) << c.what << " frame " << f;
      }
    }
    if (c.rests_taken_back) {
      v.build_with(kept);
      EXPECT_EQ(v.taken_back(kept), v.nodes.size()) << c.what;
    }
  }
}

// Visits taken back one after another are taken back as a run; a visit the run may not
// take back is visited as any other, and the run takes back the visits after it, under
// the root's clip scope or with no scope open.
TEST(KeptVisits, ARunOfTakenBackVisitsGoesOnAfterAVisitMadeAfresh) {
  struct Case {
    const char* what;
    std::size_t made;  // the one visit not taken back
    std::function<void(RowsView&)> change;
  };
  const std::vector<Case> cases{
      {"a label's rectangle", 3, [](RowsView& v) { v.nodes[3].rect.x1 += 1; }},
      {"a box's fill, which its label does not inherit", 4,
       [](RowsView& v) {
         paint_mut(v.nodes[4]).background = {1, 0, 0, 1};
       }},
      {"a motion track on a label", 5,
       [](RowsView& v) {
         v.scene.store.jump4(13, el::prop_id(el::MotionProp::fill), kelp_motion::ValueKind::Color, {0, 0, 1, 1});
       }},
      {"the last label's insets", 7, [](RowsView& v) { v.nodes[7].insets.top = 1; }},
  };
  for (const bool clip : {true, false}) {
    for (const Case& c : cases) {
      RowsView v;
      paint_mut(v.nodes[1]).decoration.make_mut().clip = clip;
      PaintTables kept;
      v.build_with(kept);
      v.build_with(kept);
      v.build_with(kept);
      ASSERT_EQ(v.taken_back(kept), v.nodes.size()) << c.what << " clip " << clip;
      c.change(v);
      PaintTables fresh;
      const RowsView::Drawn want = v.build_with(fresh);
      EXPECT_EQ(v.build_with(kept), want) << c.what << " clip " << clip;
      EXPECT_NE(static_cast<VisitFate>(kept.visit_memo.fates[c.made]), VisitFate::taken_back) << c.what;
      EXPECT_EQ(v.taken_back(kept), v.nodes.size() - 1) << c.what << " clip " << clip;
    }
  }
}

// A painter that keeps what the node's records alone decide, as the window's does: a
// plain text draws from its record; a text with links or pills, or a node with an icon,
// draws the frame's look (hover follows the pointer), which changes from frame to frame.
struct RecordPainter : ContentPainter {
  const commit::FlatList& nodes;
  float look = 0;  // the frame's
  explicit RecordPainter(const commit::FlatList& n) : nodes(n) {}
  void paint(std::size_t i, const ContentContext& cx, std::span<const SelectedRange>, std::uint64_t&,
             std::vector<draw::Instance>& out) override {
    const FlatNode& n = nodes[i];
    if (!n.text && !paint_of(n).decoration) return;
    const float size = n.text ? static_cast<float>(n.text->text.size()) : 0.0f;
    const float shown = plain_content(n) ? 0.0f : look;
    out.push_back(
        {.rect = {cx.box.x, cx.box.y, cx.box.z - cx.box.x, cx.box.w - cx.box.y}, .fill = {size, shown, 0, 1}});
  }
  bool keepable(std::size_t i) override { return plain_content(nodes[i]); }
  KeepRule keep_rule() override { return KeepRule::plain; }
  bool paint_kept(std::size_t i, const ContentContext& cx, std::span<const SelectedRange> selected,
                  std::uint64_t& glyphs, std::vector<draw::Instance>& out, KeptContent& kept) override {
    kept = {};
    paint(i, cx, selected, glyphs, out);
    return true;
  }
  bool take_back(KeptContent&, std::uint64_t&) override { return true; }
};

el::Rc<el::TextBody> text_of(std::string s, std::size_t links, std::size_t pills) {
  el::TextBody body(std::move(s));
  body.links.resize(links);
  body.pills.resize(pills);
  return el::Rc<el::TextBody>::make(std::move(body));
}

// A label's text painted by a painter that keeps plain texts, over frames whose look
// changes: its text, links, pills and decoration changing or not, the painter coming
// after frames without one. Each frame draws what a build that keeps nothing draws, and
// the label is taken back exactly while its records are plain.
TEST(KeptVisits, APlainTextIsTakenBackWhileItsRecordsStayPlain) {
  struct Case {
    const char* what;
    std::function<void(FlatNode&)> start;
    std::function<void(FlatNode&)> change;
    bool plain;                 // after the change
    bool painter_late = false;  // the first frames have no painter
  };
  const auto plain = [](FlatNode& n) { n.text = text_of("label", 0, 0); };
  const auto linked = [](FlatNode& n) { n.text = text_of("label", 1, 0); };
  static const text::IconSource an_icon{.markup = "<svg/>"};
  const auto icon = [](FlatNode& n) {
    paint_mut(n).decoration = el::Rc<el::Decoration>::make({});
    paint_mut(n).decoration.make_mut().icon = &an_icon;
  };
  const std::vector<Case> cases{
      {"the same records", plain, [](FlatNode&) {}, true},
      {"another plain text", plain, [](FlatNode& n) { n.text = text_of("another", 0, 0); }, true},
      {"a text with a link", plain, linked, false},
      {"a text with a pill", plain, [](FlatNode& n) { n.text = text_of("label", 0, 1); }, false},
      {"a link added to the text", plain, [](FlatNode& n) { n.text.make_mut().links.resize(1); }, false},
      {"the links removed", linked, [](FlatNode& n) { n.text.make_mut().links.clear(); }, true},
      {"a decoration with an icon", plain, icon, false},
      {"a fill beside the text", plain,
       [](FlatNode& n) {
         paint_mut(n).background = {1, 0, 0, 1};
       },
       true},
      {"a linked text kept without a painter", linked, [](FlatNode&) {}, false, true},
      {"a plain text kept without a painter", plain, [](FlatNode&) {}, true, true},
  };
  constexpr std::size_t label = 5;  // the second row's label
  for (const Case& c : cases) {
    RowsView v;
    RecordPainter painter(v.nodes);
    c.start(v.nodes[label]);
    PaintTables kept;
    const auto frame = [&](int f) {
      painter.look = 0.125f * static_cast<float>(f);
      v.content = c.painter_late && f < 3 ? nullptr : &painter;
      PaintTables fresh;
      const RowsView::Drawn want = v.build_with(fresh);
      EXPECT_EQ(v.build_with(kept), want) << c.what << " frame " << f;
      return static_cast<VisitFate>(kept.visit_memo.fates[label]);
    };
    for (int f = 0; f < 3; ++f) frame(f);
    c.change(v.nodes[label]);
    for (int f = 3; f < 8; ++f) {
      const VisitFate fate = frame(f);
      // The change itself may make it afresh; the painter's coming changes the frame
      // values, so that its frame keeps no visit for the next.
      if (f == 3 || (c.painter_late && f == 4)) continue;
      EXPECT_EQ(fate == VisitFate::taken_back, c.plain) << c.what << " frame " << f;
    }
  }
}

// Two paint states are the same only when every field holds the same bits.
TEST(KeptVisits, EveryPaintStateFieldCounts) {
  const PaintState base;
  const std::vector<std::function<void(PaintState&)>> changes{
      [](PaintState& s) { s.pending_rounded_clip = RoundedClip{}; },
      [](PaintState& s) { s.flight_clip = ClipSet{}; },
      [](PaintState& s) { s.snap_reference.present = true; },
      [](PaintState& s) { s.snap_reference.ratios[3] = 0.5f; },
      [](PaintState& s) { s.layout_shift[1] = -0.0f; },
      [](PaintState& s) { s.snap_layer = 1; },
      [](PaintState& s) { s.no_snap = true; },
      [](PaintState& s) { s.opacity = 0.5f; },
      [](PaintState& s) { s.goal_opacity = 0.5f; },
      [](PaintState& s) { s.layer_opacity = 0.5f; },
      [](PaintState& s) { s.child_clip.fades[2] = 1; },
      [](PaintState& s) { s.clip.origin.x = 1; },
      [](PaintState& s) { s.zoom = 2; },
      [](PaintState& s) { s.zoom_origins[3] = 1; },
      [](PaintState& s) { s.blur = 1; },
      [](PaintState& s) { s.translation[0] = 1; },
      [](PaintState& s) { s.travel_delta[1] = 1; },
      [](PaintState& s) { s.spring_node = 1; },
      [](PaintState& s) { s.group_hover = 1; },
      [](PaintState& s) { s.base_origin_pre[0] = 1; },
      [](PaintState& s) { s.base_zoom = 2; },
      [](PaintState& s) { s.base_origin_post[1] = 1; },
      [](PaintState& s) { s.turn_layer = 1; },
      [](PaintState& s) { s.in_cached_layer = true; },
      [](PaintState& s) { s.culled = true; },
      [](PaintState& s) { s.scale_mode = ScaleMotion::changing; },
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    PaintState other = base;
    changes[k](other);
    EXPECT_FALSE(same_paint_state(base, other)) << "change " << k;
  }
}

// A key differs from another in any field's bits, a zero's sign included.
TEST(KeptVisits, EveryKeyFieldCounts) {
  const VisitKey base{.id = 3, .parent = 1, .slot = 2, .rect = {1, 2, 3, 4}};
  const auto bit = [](VisitFlag f) { return static_cast<std::uint32_t>(f); };
  const std::vector<std::function<void(VisitKey&)>> changes{
      [](VisitKey& k) { k.id = 4; },
      [](VisitKey& k) { k.parent = UINT32_MAX; },
      [](VisitKey& k) { k.slot = 5; },
      [](VisitKey& k) { k.rect[3] = 5; },
      [](VisitKey& k) { k.insets[0] = 1; },
      [](VisitKey& k) { k.role_chars = 1; },
      [](VisitKey& k) { k.role_size = 6; },
      [](VisitKey& k) { k.text_fit[1] = 2; },
      [](VisitKey& k) { k.selected[0] = 1; },
      [](VisitKey& k) { k.settled_opacity = 1; },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::hidden); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::inert); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::group_rest); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::inside_modal); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::has_child); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::text_fit); },
      [&](VisitKey& k) { k.flags = bit(VisitFlag::selected); },
      [](VisitKey& k) { k.resolved_stamp = 9; },
      [](VisitKey& k) { k.tracks_stamp = 9; },
      [](VisitKey& k) { k.insets[2] = std::bit_cast<std::uint32_t>(-0.0f); },
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    VisitKey other = base;
    changes[k](other);
    EXPECT_FALSE(same_visit_key(base, other)) << "change " << k;
  }
}

// The word-by-word compare of two keys answers as a compare of their bytes does, for a
// difference in any byte, the first and last included.
TEST(KeptVisits, KeysCompareAsTheirBytesDo) {
  VisitKey base{.id = 3, .resolved_stamp = 17, .parent = 1, .slot = 2, .rect = {1, 2, 3, 4}, .flags = 5};
  auto* const bytes = reinterpret_cast<unsigned char*>(&base);
  for (std::size_t at = 0; at <= sizeof base; ++at) {
    VisitKey other = base;
    if (at < sizeof base) reinterpret_cast<unsigned char*>(&other)[at] ^= 0x40;
    EXPECT_EQ(same_visit_key(base, other), std::memcmp(bytes, &other, sizeof base) == 0) << "byte " << at;
    EXPECT_EQ(same_visit_key(other, base), std::memcmp(bytes, &other, sizeof base) == 0) << "byte " << at;
  }
}

}  // namespace
}  // namespace kelp::paint::build
