// Property and colour motions through the real apply on virtual time: a row
// is committed, committed again with one value changed, and the store is
// stepped frame by frame; the values at chosen instants are the row's spring
// curve from the old value to the new.
#include "kelp/commit/apply/motion/props.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/commit/apply/motion/testing/motion_window.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/text/icon.h"
#include "kelp_motion/color.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
using runtime::commit_driver::apply_window;
namespace {

namespace prop = kelp_motion::prop;
using el::MotionProp;
using el::prop_id;
using kelp_motion::Color;

constexpr double kPropsFrame = 1.0 / 60.0;
// Every case works on this one row, so lanes() needs just the property to find a track.
constexpr NodeId kRow = 2;
constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Index 0 is the root and index 1 the row, which tests rely on when they read retained.list[1].
// The row's spring of 0.4 s and bounce 0.2 is what a curve follows unless its case says otherwise.
// The change runs last, so it can override anything set here, the spring included.
FlatList row_list(const std::function<void(FlatNode&)>& change = {}) {
  FlatList list(2);
  list[0].id = 1;
  list[0].key_path = "app";
  list[0].frame = {0, 0, 200, 100};
  FlatNode& row = list[1];
  row.id = kRow;
  row.parent = 0;
  row.key_path = "app/row";
  row.frame = {0, 10, 100, 20};
  row.spring_duration = 0.4f;
  row.spring_bounce = 0.2f;
  paint_mut(row).background = kRed;
  row.text = el::Rc<el::TextBody>::make(el::TextBody("words"));
  row.text.make_mut().color = kRed;
  if (change) change(row);
  return list;
}

el::Decoration& decoration(FlatNode& n) { return paint_mut(n).decoration.make_mut(); }

// Decorations store the address of this icon, so it has to outlive the retained lists; at
// namespace scope it does.
const text::IconSource kMark{.markup = "<svg viewBox='0 0 1 1'><rect width='1' height='1'/></svg>"};

// The row drawn as an icon of tint `c` instead of its text.
void icon_of(FlatNode& n, Color c) {
  n.text = {};
  decoration(n).icon = &kMark;
  decoration(n).icon_tint = c;
}

// A fill gradient of the given stop colours.
void stops_of(FlatNode& n, std::initializer_list<Color> colours) {
  el::Gradient g{.kind = el::GradientKind::Radial, .radii = {20, 20}};
  // A stop's position is the count of stops before it, so two colours sit at 0 and 1.
  for (const Color c : colours) g.stops.push_back({.position = static_cast<float>(g.stops.size()), .color = c});
  decoration(n).fill_gradient = g;
}

// Colour tracks hold converted lanes, not the raw red, green, blue and alpha, so expected colours
// go through the same conversion before they are compared.
std::vector<float> lanes_of(Color c) {
  const auto l = kelp_motion::color::lanes_linear(c);
  return {l.begin(), l.end()};
}

// A border of width 1 in `border`, its bottom side in `bottom` when given.
void border_of(FlatNode& n, Color border, std::optional<Color> bottom = std::nullopt) {
  paint_mut(n).border_width = 1;
  paint_mut(n).border_color = border;
  if (bottom) decoration(n).bottom_border_color = bottom;
}

// The row as an icon of tint red turned by `turn`.
void turned(FlatNode& n, float turn) {
  icon_of(n, kRed);
  decoration(n).icon_turn = turn;
}

class Motion : public testing::MotionWindow {
 protected:
  // Reads the row's current values straight from the store. An empty vector means that the
  // property has no track, which is how the tests tell "never animated" from "at rest at some
  // value".
  std::vector<float> lanes(kelp_motion::PropId p) {
    const auto t = scene().store.find(kRow, p);
    if (!t) return {};
    const auto v = *scene().store.values(*t, scene().store.record(*t).version);
    return {v.begin(), v.end()};
  }
  // The first commit places the row; the second changes it.
  void change(const std::function<void(FlatNode&)>& before, const std::function<void(FlatNode&)>& after,
              const runtime::Tx& tx = runtime::Tx{}) {
    // The row must already be in the scene when the second commit arrives; otherwise it would be
    // entering, and property_motions treats an entering node differently.
    commit(row_list(before));
    frames(1);
    commit(row_list(after), tx);
  }
};

// The vectors from and to have one entry per lane: one for a scalar, two for an offset, four for
// the radii. Duration and bounce describe the curve that is expected, not an input; the inputs are
// the two changes and the paint spring.
struct Curve {
  const char* name;
  std::function<void(FlatNode&)> before, after;
  kelp_motion::PropId prop;
  std::vector<float> from, to;
  float duration, bounce;
  std::optional<runtime::SpringSpec> paint_spring{};  // the transaction's
};

TEST_F(Motion, AChangedPropertyFollowsItsSpringFromTheOldValue) {
  // Most rows expect the row's own 0.4 s and 0.2. Text and icon tint run at half the duration, 0.4
  // / 2 = 0.2 s, with the bounce kept. In the shadow row, y 2 and blur 6 land in the second and
  // third lanes, giving {0, 2, 6, 0}.
  const std::vector<Curve> cases{
      {"opacity", {}, [](FlatNode& n) { paint_mut(n).opacity = 0.25f; }, prop::Opacity, {1}, {0.25f}, 0.4f, 0.2f},
      {"corner radii", {}, [](FlatNode& n) { paint_mut(n).radii = {8, 8, 0, 0}; }, prop::Radius, {0, 0, 0, 0},
       {8, 8, 0, 0}, 0.4f, 0.2f},
      {"scale from rest", {}, [](FlatNode& n) { n.scale = 1.3f; }, prop_id(MotionProp::element_scale), {1}, {1.3f},
       0.4f, 0.2f},
      {"blur", {}, [](FlatNode& n) { paint_mut(n).blur = 3; }, prop::Blur, {0}, {3}, 0.4f, 0.2f},
      {"fill, in OKLab", {}, [](FlatNode& n) { paint_mut(n).background = kBlue; }, prop_id(MotionProp::fill),
       lanes_of(kRed), lanes_of(kBlue), 0.4f, 0.2f},
      {"text colour at half the paint spring", {}, [](FlatNode& n) { n.text.make_mut().color = kBlue; },
       prop_id(MotionProp::text_colour), lanes_of(kRed), lanes_of(kBlue), 0.2f, 0.2f},
      {"text colour never quicker than 0.1 s", [](FlatNode& n) { n.spring_duration = 0.15f; },
       [](FlatNode& n) {
         // Half of 0.15 s would be 0.075 s, which is under the floor, so the expected duration is
         // 0.1 s. The bounce of 0.2 is not affected by the floor.
         n.spring_duration = 0.15f;
         n.text.make_mut().color = kBlue;
       },
       prop_id(MotionProp::text_colour), lanes_of(kRed), lanes_of(kBlue), 0.1f, 0.2f},
      {"shadow geometry",
       [](FlatNode& n) { decoration(n).shadows = {{.y = 2, .blur = 6, .color = kRed}}; },
       [](FlatNode& n) { decoration(n).shadows = {{.y = 4, .blur = 10, .color = kRed}}; }, prop_id(MotionProp::shadow),
       {0, 2, 6, 0}, {0, 4, 10, 0}, 0.4f, 0.2f},
      {"offset", {}, [](FlatNode& n) { paint_mut(n).offset = {6, -4}; }, prop::Offset, {0, 0}, {6, -4}, 0.4f, 0.2f},
      {"offset under its own motion", {},
       [](FlatNode& n) {
         // The offset's own spring of 0.25 s and bounce 0 replaces the row's 0.4 s and 0.2. Only
         // the second lane travels, from 0 to 12, while the first stays at 0 throughout.
         paint_mut(n).offset = {0, 12};
         decoration(n).offset_motion = kelp_motion::MotionSpec::spring(0.25f, 0);
       },
       prop::Offset, {0, 0}, {0, 12}, 0.25f, 0.0f},
      {"rotation from rest", {}, [](FlatNode& n) { paint_mut(n).rotation = 0.5f; }, prop::Rotation, {0}, {0.5f}, 0.4f,
       0.2f},
      {"scale under its own motion", {},
       [](FlatNode& n) {
         // No scale was set before, so the curve starts at the rest value 1 and shrinks to 0.8.
         n.scale = 0.8f;
         decoration(n).scale_motion = kelp_motion::MotionSpec::spring(0.3f, 0);
       },
       prop_id(MotionProp::element_scale), {1}, {0.8f}, 0.3f, 0.0f},
      {"blur under its own motion", {},
       [](FlatNode& n) {
         paint_mut(n).blur = 2;
         decoration(n).blur_motion = kelp_motion::MotionSpec::spring(0.2f, 0);
       },
       prop::Blur, {0}, {2}, 0.2f, 0.0f},
      {"group rest from 1", {}, [](FlatNode& n) { decoration(n).group_rest = el::GroupRest{.rest = 0.5f, .hovered = 1}; }, prop_id(MotionProp::group_rest),
       {1}, {0.5f}, 0.4f, 0.2f},
      {"hover colour", [](FlatNode& n) { paint_mut(n).further_colors[0] = kRed; },
       [](FlatNode& n) { paint_mut(n).further_colors[0] = kBlue; }, prop_id(MotionProp::hover_colour), lanes_of(kRed),
       lanes_of(kBlue), 0.4f, 0.2f},
      {"press colour", [](FlatNode& n) { paint_mut(n).further_colors[1] = kRed; },
       [](FlatNode& n) { paint_mut(n).further_colors[1] = kBlue; }, prop_id(MotionProp::press_colour), lanes_of(kRed),
       lanes_of(kBlue), 0.4f, 0.2f},
      {"a gradient's second stop", [](FlatNode& n) { stops_of(n, {kRed, kRed}); },
       [](FlatNode& n) { stops_of(n, {kRed, kBlue}); }, prop_id(MotionProp::radial_colour, 1), lanes_of(kRed),
       lanes_of(kBlue), 0.4f, 0.2f},
      {"outline colour", [](FlatNode& n) { decoration(n).outline = el::Outline{.color = kRed, .width = 2}; },
       [](FlatNode& n) { decoration(n).outline = el::Outline{.color = kBlue, .width = 2}; },
       prop_id(MotionProp::outline_colour), lanes_of(kRed), lanes_of(kBlue), 0.4f, 0.2f},
      {"an icon's tint, as a text colour", [](FlatNode& n) { icon_of(n, kRed); }, [](FlatNode& n) { icon_of(n, kBlue); },
       prop_id(MotionProp::text_colour), lanes_of(kRed), lanes_of(kBlue), 0.2f, 0.2f},
      // The transaction's paint spring moves colours; the icon turns with the node's own.
      {"a bottom border colour on the paint spring", [](FlatNode& n) { border_of(n, kRed, kRed); },
       [](FlatNode& n) { border_of(n, kRed, kBlue); }, prop_id(MotionProp::bottom_border_colour), lanes_of(kRed),
       lanes_of(kBlue), 0.25f, 0.0f, runtime::SpringSpec{0.25f, 0}},
      {"a bottom colour that appears moves from the border's", [](FlatNode& n) { border_of(n, kRed); },
       [](FlatNode& n) { border_of(n, kRed, kBlue); }, prop_id(MotionProp::bottom_border_colour), lanes_of(kRed),
       lanes_of(kBlue), 0.25f, 0.0f, runtime::SpringSpec{0.25f, 0}},
      {"a bottom colour that goes away moves to the border's", [](FlatNode& n) { border_of(n, kRed, kBlue); },
       [](FlatNode& n) { border_of(n, kRed); }, prop_id(MotionProp::bottom_border_colour), lanes_of(kBlue),
       lanes_of(kRed), 0.4f, 0.2f},
      {"an icon's turn from 0 on the motion spring", [](FlatNode& n) { turned(n, 0); },
       [](FlatNode& n) { turned(n, 0.5f); }, prop_id(MotionProp::icon_turn), {0}, {0.5f}, 0.4f, 0.2f,
       runtime::SpringSpec{0.25f, 0}},
  };
  for (const Curve& c : cases) {
    // Each case uses the same row id, so without a new scene, retained list and state the tracks
    // left by one case would be picked up by the next, and its curve would not start from the old
    // value.
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    runtime::Tx tx;
    // Left unset in most rows, in which case colours follow the row's own spring. Where it is set
    // to 0.25 s and bounce 0, the bottom border follows it and the icon's turn does not.
    tx.paint_spring = c.paint_spring;
    change(c.before, c.after, tx);
    // The number n is the total of frames since the second commit, while each round steps six
    // more, so the curve is checked at 6 / 60 = 0.1 s and 12 / 60 = 0.2 s.
    for (const int n : {6, 12}) {
      frames(6);
      const float t = static_cast<float>(n * kPropsFrame);
      const std::vector<float> got = lanes(c.prop);
      // Stops here if the track is missing or has another number of lanes, since the loop below
      // indexes from and to by the lanes it got.
      ASSERT_EQ(got.size(), c.to.size()) << c.name;
      // The reference curve starts with velocity 0, because the property was at rest when the
      // second commit changed it. Checking two instants tells apart springs that would agree on
      // the end value alone.
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], kelp_motion::spring::solve(c.duration, c.bounce, c.from[k], 0, c.to[k], t).value, 1e-4)
            << c.name << " lane " << k << " at frame " << n;
    }
  }
}

TEST_F(Motion, QuietCommitsSetValuesAtOnceAndUnchangedValuesMakeNoTracks) {
  // The instant flag makes the whole transaction instant. A row that tests an instant node leaves
  // it false and sets the flag on the node inside its change.
  struct Case {
    const char* name;
    std::function<void(FlatNode&)> after;
    bool instant;
    kelp_motion::PropId prop;
    std::vector<float> want;  // empty: no track at all
  };
  runtime::Tx instant;
  instant.instant();
  const runtime::Tx plain;
  // Rows about a property that stays put change the opacity to 0.9 instead. That gives the commit
  // a real difference in the row, so the node pass cannot skip it, and a missing track shows that
  // the property itself was judged unchanged.
  const std::vector<Case> cases{
      {"opacity on an instant commit", [](FlatNode& n) { paint_mut(n).opacity = 0.25f; }, true, prop::Opacity, {0.25f}},
      {"blur on an instant commit", [](FlatNode& n) { paint_mut(n).blur = 2; }, true, prop::Blur, {2}},
      {"an instant node's opacity", [](FlatNode& n) {
         // The transaction is a plain one, so it is the node's own flag that makes quiet_of mark
         // the opacity quiet.
         n.instant = true;
         paint_mut(n).opacity = 0.5f;
       },
       false, prop::Opacity, {0.5f}},
      {"a scale under an instant node", [](FlatNode& n) {
         // The same flag reaches the scale through the transform part of the quiet decision. The
         // track is still made, as the scale is not 1, but it holds 2 from the start.
         n.instant = true;
         n.scale = 2;
       },
       false, prop_id(MotionProp::element_scale), {2}},
      {"an unchanged fill", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false, prop_id(MotionProp::fill), {}},
      {"a scale that stays 1", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false,
       prop_id(MotionProp::element_scale), {}},
      {"a blur that stays 0", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false, prop::Blur, {}},
      {"an offset that stays (0, 0)", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false, prop::Offset, {}},
      {"a rotation that stays 0", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false, prop::Rotation, {}},
      {"no group rest", [](FlatNode& n) { paint_mut(n).opacity = 0.9f; }, false, prop_id(MotionProp::group_rest), {}},
      {"an offset on an instant commit", [](FlatNode& n) { paint_mut(n).offset = {3, 4}; }, true, prop::Offset, {3, 4}},
      {"a group rest on an instant commit", [](FlatNode& n) { decoration(n).group_rest = el::GroupRest{.rest = 0.25f, .hovered = 1}; }, true,
       prop_id(MotionProp::group_rest), {0.25f}},
      {"a hover colour that never shows", [](FlatNode& n) { paint_mut(n).further_colors[0] = {0, 0, 1, 0}; }, false,
       prop_id(MotionProp::hover_colour), {}},
      {"a gradient stop without an earlier one", [](FlatNode& n) { stops_of(n, {kRed, kBlue}); }, false,
       prop_id(MotionProp::radial_colour), {}},
      {"an outline new to the node", [](FlatNode& n) { decoration(n).outline = el::Outline{.color = kBlue}; }, false,
       prop_id(MotionProp::outline_colour), {}},
      {"an icon's turn on an instant commit", [](FlatNode& n) { turned(n, 0.5f); }, true,
       prop_id(MotionProp::icon_turn), {0.5f}},
      {"an icon that never turns", [](FlatNode& n) { turned(n, 0); }, false, prop_id(MotionProp::icon_turn), {}},
      {"a turn without an icon", [](FlatNode& n) { decoration(n).icon_turn = 0.5f; }, false,
       prop_id(MotionProp::icon_turn), {}},
      {"a bottom colour on an instant commit", [](FlatNode& n) { border_of(n, kRed, kBlue); }, true,
       prop_id(MotionProp::bottom_border_colour), lanes_of(kBlue)},
      {"a bottom colour without a border", [](FlatNode& n) { decoration(n).bottom_border_color = kBlue; }, false,
       prop_id(MotionProp::bottom_border_colour), {}},
  };
  for (const Case& c : cases) {
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    // The first commit is the plain row, without gradient, outline, icon or shadow. That is why a
    // gradient or an outline in the second commit has no earlier colour to move from.
    change({}, c.after, c.instant ? instant : plain);
    // After a single frame a spring would have covered just part of the way, so the exact
    // comparison below fails if a value was animated instead of set.
    frames(1);
    // An empty want matches the empty vector that lanes() gives for a missing track.
    EXPECT_EQ(lanes(c.prop), c.want) << c.name;
    EXPECT_FALSE(scene().store.is_running(kRow, c.prop)) << c.name;
  }
}

TEST_F(Motion, ANodeThatLosesAShadowFreesItsTracksAndAScaleBackTo1KeepsMoving) {
  // Shadows are matched by their place in the list. Shadow 0 is the same in both commits and gets
  // no geometry track; shadow 1 goes from y 4 to 8 and from red to blue, so it gets a track for
  // geometry and one for colour.
  change([](FlatNode& n) { decoration(n).shadows = {{.y = 2, .color = kRed}, {.y = 4, .color = kRed}}; },
         [](FlatNode& n) {
           decoration(n).shadows = {{.y = 2, .color = kRed}, {.y = 8, .color = kBlue}};
           n.scale = 1.3f;
         });
  // 120 frames are 2 s, far past the 0.4 s spring. The tracks checked next are therefore at rest,
  // which shows that settling alone does not free them.
  frames(120);
  EXPECT_TRUE(scene().track_of(kRow, prop_id(MotionProp::shadow_colour, 1)));
  EXPECT_TRUE(scene().track_of(kRow, prop_id(MotionProp::shadow, 1)));
  EXPECT_FALSE(scene().track_of(kRow, prop_id(MotionProp::shadow)));  // shadow 0 never changed
  // One commit asks for two opposite outcomes: with a single shadow left, the tracks of index 1
  // must go, while the missing scale means 1 and its track must stay.
  commit(row_list([](FlatNode& n) { decoration(n).shadows = {{.y = 2, .color = kRed}}; }));
  EXPECT_FALSE(scene().track_of(kRow, prop_id(MotionProp::shadow_colour, 1)));
  EXPECT_FALSE(scene().track_of(kRow, prop_id(MotionProp::shadow, 1)));
  // The scale went back to 1: its track stays and moves there.
  EXPECT_TRUE(retained.list[1].scale_tracked);
  // Without the mark kept by the existing track, the scale would be passed over as soon as it
  // equals 1, and the row would stay drawn at 1.3.
  EXPECT_TRUE(scene().store.is_running(kRow, prop_id(MotionProp::element_scale)));
  frames(6);
  // The scale had settled at 1.3, so the way back is a new curve from there with velocity 0,
  // sampled at 0.1 s.
  EXPECT_NEAR(lanes(prop_id(MotionProp::element_scale))[0],
              kelp_motion::spring::solve(0.4f, 0.2f, 1.3f, 0, 1.0f, static_cast<float>(6 * kPropsFrame)).value, 2e-3);
}

// A group rest that goes away moves back to 1, the node marked meanwhile;
// once at rest the next commit lets the track go.
TEST_F(Motion, AGroupRestThatGoesAwayReturnsTo1AndIsReleasedAtRest) {
  // Both commits carry the same group rest, so the row simply stays at 0.5 and the frames below
  // let it settle there.
  change([](FlatNode& n) { decoration(n).group_rest = el::GroupRest{.rest = 0.5f, .hovered = 1}; }, [](FlatNode& n) { decoration(n).group_rest = el::GroupRest{.rest = 0.5f, .hovered = 1}; });
  frames(120);
  commit(row_list());
  // The new list no longer asks for a group rest, yet the node is marked, because its track still
  // has to travel from 0.5 to 1.
  EXPECT_TRUE(retained.list[1].group_rest);
  frames(6);
  EXPECT_NEAR(lanes(prop_id(MotionProp::group_rest))[0],
              kelp_motion::spring::solve(0.4f, 0.2f, 0.5f, 0, 1.0f, static_cast<float>(6 * kPropsFrame)).value, 1e-4);
  frames(240);
  // Frames bring the track to rest but do not remove it; that takes a commit. This list equals the
  // one before it, and the mark is what keeps the node pass from skipping the row, so that the
  // track can be released and the mark cleared.
  commit(row_list());
  EXPECT_FALSE(retained.list[1].group_rest);
  EXPECT_FALSE(scene().track_of(kRow, prop_id(MotionProp::group_rest)));
}

// Under reduced motion offset and rotation are set at once.
TEST_F(Motion, ReducedMotionSetsOffsetAndRotationAtOnce) {
  commit(row_list());
  frames(1);
  // Reduced motion is a field of Prepared, so the commit is put together by hand here and handed
  // to apply directly.
  Prepared next{.flat = {.list = row_list([](FlatNode& n) {
                  paint_mut(n).offset = {5, 5};
                  paint_mut(n).rotation = 1;
                })},
                .reduced_motion = true};
  apply(apply_window(window.runtime()), retained, state, std::move(next), runtime::Tx{}, steps);
  // No frame is stepped between apply and these checks, so the values must be final as soon as the
  // commit returns.
  EXPECT_EQ(lanes(prop::Offset), (std::vector<float>{5, 5}));
  EXPECT_EQ(lanes(prop::Rotation), (std::vector<float>{1}));
  EXPECT_FALSE(scene().store.is_running(kRow, prop::Offset));
}

// A node new to the scene shows its icon's turn at once, while it enters.
TEST_F(Motion, AnIconNewToTheSceneShowsItsTurnAtOnce) {
  FlatList root = row_list();
  // Dropping the last node leaves just the root, so the row is unknown to the scene until the next
  // commit brings it.
  root.pop_back();
  commit(std::move(root));
  frames(1);
  commit(row_list([](FlatNode& n) { turned(n, 0.5f); }));
  // Guards the premise: if the row were not entering, the checks below would say nothing about
  // nodes new to the scene.
  ASSERT_EQ(scene().presence_state(kRow).first, kelp_motion::Entering);
  EXPECT_EQ(lanes(prop_id(MotionProp::icon_turn)), std::vector<float>{0.5f});
  EXPECT_FALSE(scene().store.is_running(kRow, prop_id(MotionProp::icon_turn)));
}

TEST_F(Motion, ATakenOldNodeGivesNoColourToMoveFrom) {
  commit(row_list());
  frames(1);
  // The old row still holds its red background; the flag alone says that its contents are no
  // longer to be read. The same red to blue change gives a fill track in the curve test above.
  retained.list[1].taken = true;
  commit(row_list([](FlatNode& n) { paint_mut(n).background = kBlue; }));
  frames(1);
  // No track at all, rather than one at rest: the blue is simply the row's fill, with no colour to
  // travel from.
  EXPECT_EQ(lanes(prop_id(MotionProp::fill)), std::vector<float>{});
}

}  // namespace
}  // namespace kelp::commit::apply::motion
