// Property transitions on a real scene: each case prepares the property's
// track, hands one change to a transition and reads where the property stands
// at once and whether it moves.
#include "kelp/commit/apply/transitions/transitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kelp/el/motion_prop.h"
#include "kelp_motion/color.h"

namespace kelp::commit::apply::motion {
namespace {

using el::MotionProp;
using el::prop_id;
using kelp_motion::Color;
using kelp_motion::Invalidation;
using kelp_motion::MotionSpec;
using kelp_motion::Scene;

constexpr kelp_motion::NodeId kNode = 1;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kDuration = 0.4f, kBounce = 0.1f;
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// The scene has one node and has run one frame, and nothing here writes scale or fill, so a case
// that prepares nothing exercises the path for a property without a track.
std::unique_ptr<Scene> one_node() {
  auto scene = std::make_unique<Scene>();
  scene->insert(kNode, {.rect = {0, 0, 100, 20}}, false, 0);
  scene->frame();
  return scene;
}

// The clock moves before each frame, so every frame samples a later time. 200 frames cover about
// 3.3 seconds, far longer than the 0.4 second duration used here.
void run_frames(Scene& scene, int n) {
  for (int i = 0; i < n; ++i) {
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
  }
}

// The `from` handed on is fixed at 1.0, so reading 1.0 right after a change means the motion began
// at the rest value, and any other start must have come from an existing track.
void scale(Scene& s, bool immediate, std::optional<MotionSpec> spec, float target, float duration = kDuration) {
  transition_scalar(s, kNode, prop_id(MotionProp::element_scale), Invalidation::Scale, immediate, spec, target, 1.0f,
                    duration, kBounce);
}

// Where the property stands right after the change, where it heads, and
// whether it springs there (a jump lands on the next frame without a curve).
struct SeenScale {
  std::optional<float> now;
  std::optional<float> goal;
  bool springs;
  bool operator==(const SeenScale&) const = default;
};

// Reads the store without running a frame, which is what makes the start of a motion visible. With
// no track the lane is never looked up and `springs` is false; a track on its way by a jump also
// counts as not springing, and only its goal tells it from one at rest.
SeenScale seen_scale(const Scene& s) {
  const kelp_motion::PropId key = prop_id(MotionProp::element_scale);
  const auto track = s.store.find(kNode, key);
  const bool springs = track && !s.store.lane_segment(s.store.first_lane(*track)).is_rest();
  return {s.store.value1(kNode, key), s.store.goal1(kNode, key), springs};
}

TEST(TransitionScalar, DecidesBetweenJumpMotionAndNothing) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> before;  // leaves the scale track as the case needs it
    std::function<void(Scene&)> change;
    SeenScale want;
  };
  // Writes the track directly, so value and goal are both `v` before the change: with 1.5 the
  // transition meets its own target and returns early, with 1.2 it has to move.
  const auto rest_at = [](float v) {
    return [v](Scene& s) { s.retarget1(kNode, prop_id(MotionProp::element_scale), Invalidation::Scale, v); };
  };
  // An immediate change and a jump spec differ in `now`. The first writes the target at once and
  // reads 1.5; the second goes through animate1 after the track was placed at 1.0, so it still
  // reads 1.0 with goal 1.5.
  const std::vector<Case> cases{
      {"an immediate change jumps", rest_at(1.2f), [](Scene& s) { scale(s, true, {}, 1.5f); }, {1.5f, 1.5f, false}},
      {"a value already at the target starts nothing", rest_at(1.5f), [](Scene& s) { scale(s, false, {}, 1.5f); },
       {1.5f, 1.5f, false}},
      {"without a track the motion starts from the rest value", [](Scene&) {},
       [](Scene& s) { scale(s, false, {}, 1.5f); }, {1.0f, 1.5f, true}},
      {"a resting track moves from where it stands", rest_at(1.2f), [](Scene& s) { scale(s, false, {}, 1.5f); },
       {1.2f, 1.5f, true}},
      {"the default spring of one microsecond without bounce jumps", [](Scene&) {},
       [](Scene& s) {
         // Called directly because the helper fixes the bounce at 0.1. With the next case this
         // pins where the default spring turns into a jump: 0.000001 jumps and 0.000002 springs,
         // both without bounce.
         transition_scalar(s, kNode, prop_id(MotionProp::element_scale), Invalidation::Scale, false, {}, 1.5f, 1.0f,
                           0.000001f, 0.0f);
       },
       {1.0f, 1.5f, false}},
      {"two microseconds spring", [](Scene&) {},
       [](Scene& s) {
         transition_scalar(s, kNode, prop_id(MotionProp::element_scale), Invalidation::Scale, false, {}, 1.5f, 1.0f,
                           0.000002f, 0.0f);
       },
       {1.0f, 1.5f, true}},
      {"the element's own spec wins over its spring", [](Scene&) {},
       [](Scene& s) { scale(s, false, MotionSpec::jump(), 1.5f); }, {1.0f, 1.5f, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owned = one_node();
    c.before(*owned);
    c.change(*owned);
    EXPECT_EQ(seen_scale(*owned), c.want);
  }
}

TEST(TransitionScalar, ARunningMotionIsRedirectedFromWhereItIs) {
  const auto owned = one_node();
  Scene& s = *owned;
  scale(s, false, {}, 2.0f);
  run_frames(s, 4);
  // Four frames are about 0.07 seconds into the motion. The two asserts below make sure the value
  // is strictly between start and target, since otherwise the redirect would not be tested.
  const float mid = *s.store.value1(kNode, prop_id(MotionProp::element_scale));
  ASSERT_GT(mid, 1.0f);
  ASSERT_LT(mid, 2.0f);
  scale(s, false, {}, 0.5f);
  // The goal was 2.0, so 0.5 is not taken for a repeat, and the existing track keeps the `from` of
  // 1.0 from being written. The value must therefore be exactly the one read before, with only the
  // goal changed.
  EXPECT_EQ(s.store.value1(kNode, prop_id(MotionProp::element_scale)), mid);
  EXPECT_EQ(s.store.goal1(kNode, prop_id(MotionProp::element_scale)), 0.5f);
  run_frames(s, 200);
  EXPECT_EQ(s.store.value1(kNode, prop_id(MotionProp::element_scale)), 0.5f);
}

// Gives nothing when the property has no track, which is how the cases recognise that the
// element's own colour is still the one drawn.
std::optional<std::array<float, 4>> fill(const Scene& s) { return s.store.value4(kNode, prop_id(MotionProp::fill)); }

void paint(Scene& s, std::optional<Color> previous, Color target, bool immediate) {
  transition_color(s, kNode, prop_id(MotionProp::fill), previous, target, immediate, kDuration, kBounce);
}

TEST(TransitionColor, DecidesBetweenJumpMotionAndTheElementsOwnColour) {
  struct Case {
    const char* name;
    bool animating;  // a red-to-green motion runs before the change
    std::optional<Color> previous;
    Color target;
    bool immediate;
    std::optional<Color> shown;  // the track's colour right after; none without a track
    bool running;
  };
  // Without a track, only a change from a known, different colour that is not immediate creates
  // one: red to blue places the track at red, then starts towards blue, so red is shown. With a
  // track, an immediate commit writes blue even when the previous colour was blue too, because the
  // running motion would otherwise carry on to green.
  const std::vector<Case> cases{
      {"an immediate change of a still colour leaves the store alone", false, kRed, kBlue, true, {}, false},
      {"an immediate change of a moving colour jumps there", true, kRed, kBlue, true, kBlue, false},
      {"an immediate unchanged colour that moves jumps to it", true, kBlue, kBlue, true, kBlue, false},
      {"a first commit never starts a motion", false, {}, kBlue, false, {}, false},
      {"an unchanged colour starts nothing", false, kBlue, kBlue, false, {}, false},
      {"a changed colour moves from the previous one", false, kRed, kBlue, false, kRed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owned = one_node();
    Scene& s = *owned;
    if (c.animating) {
      paint(s, kRed, kGreen, false);
      ASSERT_TRUE(s.store.is_running(kNode, prop_id(MotionProp::fill)));
    }
    paint(s, c.previous, c.target, c.immediate);
    // The store holds colours as linear lanes, so the expected colour is converted before it is
    // compared.
    EXPECT_EQ(fill(s), c.shown ? std::optional(kelp_motion::color::lanes_linear(*c.shown)) : std::nullopt);
    EXPECT_EQ(s.store.is_running(kNode, prop_id(MotionProp::fill)), c.running);
  }
}

TEST(TransitionColor, AMovingColourIsRedirectedFromWhereItIs) {
  const auto owned = one_node();
  Scene& s = *owned;
  paint(s, kRed, kGreen, false);
  run_frames(s, 3);
  const auto mid = fill(s);
  ASSERT_TRUE(mid);
  // Guards the comparison below: had the colour not left red yet, continuing the motion and
  // restarting it from red would look the same.
  ASSERT_NE(*mid, kelp_motion::color::lanes_linear(kRed));
  // Green is what the earlier commit asked for, not what is shown. As the track exists, `previous`
  // only serves to tell that the target changed, and the motion goes on from the colour in
  // between.
  paint(s, kGreen, kBlue, false);
  EXPECT_EQ(fill(s), mid);
  EXPECT_TRUE(s.store.is_running(kNode, prop_id(MotionProp::fill)));
  run_frames(s, 200);
  EXPECT_EQ(fill(s), kelp_motion::color::lanes_linear(kBlue));
}

}  // namespace
}  // namespace kelp::commit::apply::motion
