// The changes a commit asks of the scene: jumps, springs and colour motions,
// each recorded with what it invalidates only when it took effect.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/spring.h"

namespace kelp_motion {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr NodeId kNode = 1;
// Properties the scene's owner numbers past the scene's own.
constexpr PropId kOwnerColour = 200, kOwnerScale = 201, kOwnerShadow = 202;

// One node with opacity 0.5 and corner radii 4 of its own.
std::unique_ptr<Scene> one_node() {
  auto scene = std::make_unique<Scene>();
  scene->insert(kNode, {.rect = {0, 0, 100, 20}, .radius = {4, 4, 4, 4}, .opacity = 0.5f}, false, 0);
  // Runs one frame so that the tests begin from a scene that has already taken the node in.
  scene->frame();
  return scene;
}

// Moves the store's time on before each frame, so n frames end n / 60 s later than the time at the
// call.
void run_frames(Scene& scene, int n) {
  for (int i = 0; i < n; ++i) {
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
  }
}

// Keeps the order and repeats of the records, so tests can tell one record from two of the same
// kind.
std::vector<Invalidation> kinds(const Scene& scene) {
  std::vector<Invalidation> out;
  for (const Invalidated& c : scene.invalidations()) out.push_back(c.kind);
  return out;
}

// A new scene for each test. `scene` refers into `owned`, which must stay declared before it,
// since members are initialised in that order.
struct Changes : ::testing::Test {
  std::unique_ptr<Scene> owned = one_node();
  Scene& scene = *owned;
  // The qualified name is needed: inside the fixture the member hides the free function of the
  // same name.
  void run_frames(int n) { kelp_motion::run_frames(scene, n); }
  std::vector<Invalidation> kinds() const { return kelp_motion::kinds(scene); }
};

TEST_F(Changes, AJumpLandsAtOnceAndOnlyAChangeIsRecorded) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> write;
    PropId prop;
    std::vector<float> want;  // the value after one frame
    std::vector<Invalidation> recorded;
  };
  // An empty `want` means that no track may exist afterwards. That is the case for opacity 0.5 and
  // radii 4, which the node already has of its own, so the write neither makes a track nor records
  // anything.
  const std::vector<Case> cases{
      {"opacity to a new value", [](Scene& s) { s.retarget1(kNode, prop::Opacity, Invalidation::Opacity, 0.8f); },
       prop::Opacity, {0.8f}, {Invalidation::Opacity}},
      {"opacity to the built-in value", [](Scene& s) { s.retarget1(kNode, prop::Opacity, Invalidation::Opacity, 0.5f); },
       prop::Opacity, {}, {}},
      {"offset", [](Scene& s) { s.retarget2(kNode, prop::Offset, Invalidation::Offset, {3, -2}); }, prop::Offset,
       {3, -2}, {Invalidation::Offset}},
      {"radii to the built-in radii",
       [](Scene& s) { s.retarget_radius(kNode, prop::Radius, Invalidation::Geometry, {4, 4, 4, 4}); }, prop::Radius,
       {}, {}},
      {"shadow geometry", [](Scene& s) { s.retarget_shadow(kNode, kOwnerShadow, Invalidation::Geometry, {0, 2, 6, 0}); },
       kOwnerShadow, {0, 2, 6, 0}, {Invalidation::Geometry}},
      {"twice the same scale",
       [](Scene& s) {
         s.retarget1(kNode, kOwnerScale, Invalidation::Scale, 1.2f);
         // The second write changes nothing, so a single Scale record is expected for the pair.
         s.retarget1(kNode, kOwnerScale, Invalidation::Scale, 1.2f);
       },
       kOwnerScale, {1.2f}, {Invalidation::Scale}},
  };
  for (const Case& c : cases) {
    // Each case gets its own scene, so that no track or record carries over from the one before.
    const auto fresh = one_node();
    Scene& s = *fresh;
    c.write(s);
    EXPECT_EQ(kelp_motion::kinds(s), c.recorded) << c.name;
    kelp_motion::run_frames(s, 1);
    if (c.want.empty()) {
      EXPECT_FALSE(s.track_of(kNode, c.prop)) << c.name;
      continue;
    }
    const auto t = s.store.find(kNode, c.prop);
    ASSERT_TRUE(t) << c.name;
    // The values are asked for under the version in the track's own record, which is the current
    // one.
    const auto values = *s.store.values(*t, s.store.record(*t).version);
    EXPECT_EQ(std::vector<float>(values.begin(), values.end()), c.want) << c.name;
    // A jump has its value after one frame and leaves no motion behind.
    EXPECT_FALSE(s.store.is_running(kNode, c.prop)) << c.name;
  }
}

TEST_F(Changes, SpringsMoveFromTheValueShownNow) {
  struct Case {
    const char* name;
    PropId prop;
    Invalidation inv;
    float from, to, duration, bounce;
  };
  // Opacity starts from the scene node's own 0.5; the scale is first set at
  // its rest value, since a property without a value of its own jumps.
  const Case cases[] = {
      {"opacity", prop::Opacity, Invalidation::Opacity, 0.5f, 1.0f, 0.3f, 0.0f},
      {"scale", kOwnerScale, Invalidation::Scale, 1.0f, 1.5f, 0.4f, 0.2f},
      {"rotation", prop::Rotation, Invalidation::Rotation, 0.0f, 0.25f, 0.5f, -0.3f},
  };
  for (const Case& c : cases) {
    const auto fresh = one_node();
    Scene& s = *fresh;
    if (c.prop == kOwnerScale) s.retarget1(kNode, c.prop, c.inv, c.from);
    // Drops the record of the jump that set the scale, so that only the spring's own record is
    // compared.
    s.clear_invalidations();
    s.spring1(kNode, c.prop, c.inv, c.to, c.duration, c.bounce);
    EXPECT_EQ(kelp_motion::kinds(s), std::vector<Invalidation>{c.inv}) << c.name;
    // `frames` is the total so far, while each pass runs 6 more. The value is therefore checked at
    // 0.1 s and at 0.2 s.
    for (const int frames : {6, 12}) {
      kelp_motion::run_frames(s, 6);
      const float t = static_cast<float>(frames * kFrame);
      // The expected value is the solved spring from `from` at zero velocity, so a motion that
      // began anywhere but at the value shown would miss it.
      EXPECT_NEAR(*s.store.value1(kNode, c.prop), spring::solve(c.duration, c.bounce, c.from, 0, c.to, t).value,
                  1e-4)
          << c.name << " at frame " << frames;
    }
  }
}

TEST_F(Changes, AColourMovesFromTheColourItShowsAndRestsAtItsTarget) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  scene.retarget_color(kNode, kOwnerColour, Invalidation::Colors, red);
  scene.animate4(kNode, kOwnerColour, Invalidation::Colors, blue, 0.3f, 0.0f);
  // The jump to red and the spring to blue are recorded separately, though both are of the same
  // kind.
  EXPECT_EQ(kinds(), (std::vector<Invalidation>{Invalidation::Colors, Invalidation::Colors}));
  // Three frames are 0.05 s of a 0.3 s spring, so the colour must still hold some red and already
  // some blue. The 120 frames after that add 2 s, ample for it to come to rest.
  run_frames(3);
  const Color mid = *scene.color(kNode, kOwnerColour);
  EXPECT_GT(mid.r, 0.0f);
  EXPECT_GT(mid.b, 0.0f);
  EXPECT_TRUE(scene.store.is_running(kNode, kOwnerColour));
  run_frames(120);
  const Color end = *scene.color(kNode, kOwnerColour);
  EXPECT_NEAR(end.r, 0.0f, 1e-3);
  EXPECT_NEAR(end.b, 1.0f, 1e-3);
  EXPECT_FALSE(scene.store.is_running(kNode, kOwnerColour));
}

TEST_F(Changes, UnderTheGoalGuardAMotionHeadingThereRunsOn) {
  // Gives the scale a value to move from; without one the spring below would jump and nothing
  // would be running.
  scene.retarget1(kNode, kOwnerScale, Invalidation::Scale, 1.0f);
  scene.spring1(kNode, kOwnerScale, Invalidation::Scale, 1.5f, 0.4f, 0.0f);
  run_frames(3);
  scene.goal_guard = true;
  scene.clear_invalidations();
  // Only 0.0005 from the running motion's goal of 1.5, which the guard takes as the same goal: the
  // spring goes on and nothing is recorded.
  scene.retarget1(kNode, kOwnerScale, Invalidation::Scale, 1.5005f);
  EXPECT_TRUE(scene.invalidations().empty());
  EXPECT_TRUE(scene.store.is_running(kNode, kOwnerScale));
  // 1.2 is too far from the goal for the guard, so this write replaces the motion with a jump, is
  // recorded, and shows exactly 1.2 after one frame.
  scene.retarget1(kNode, kOwnerScale, Invalidation::Scale, 1.2f);
  EXPECT_EQ(kinds(), (std::vector<Invalidation>{Invalidation::Scale}));
  run_frames(1);
  EXPECT_EQ(*scene.store.value1(kNode, kOwnerScale), 1.2f);
}

// Releasing removes the track altogether. The second release finds none and returns early, so a
// caller may release without looking first.
TEST_F(Changes, AReleasedTrackIsGone) {
  scene.retarget_shadow(kNode, kOwnerShadow, Invalidation::Geometry, {0, 2, 6, 0});
  EXPECT_TRUE(scene.track_of(kNode, kOwnerShadow));
  scene.release(kNode, kOwnerShadow);
  EXPECT_FALSE(scene.track_of(kNode, kOwnerShadow));
  scene.release(kNode, kOwnerShadow);  // nothing left to release
}

// Owner property 201 appears with three invalidations and gets a different kind for each, whereas
// opacity stays a Fraction even when written with Colors.
TEST(ValueKinds, EachPropertyRestsByItsKind) {
  struct Case {
    PropId prop;
    Invalidation inv;
    ValueKind kind;
  };
  // The scene's own properties rest by what they are, whatever a write invalidates;
  // the owner's by what their writes invalidate.
  const Case cases[] = {{prop::Opacity, Invalidation::Colors, ValueKind::Fraction},
                        {kOwnerScale, Invalidation::Opacity, ValueKind::Fraction},
                        {kOwnerScale, Invalidation::Scale, ValueKind::Ratio},
                        {prop::Rotation, Invalidation::Rotation, ValueKind::Turn},
                        {kOwnerScale, Invalidation::Rotation, ValueKind::Turn},
                        {prop::Blur, Invalidation::Blur, ValueKind::Blur},
                        {prop::Radius, Invalidation::Geometry, ValueKind::Length},
                        {kOwnerColour, Invalidation::Colors, ValueKind::Color},
                        {prop::Offset, Invalidation::Offset, ValueKind::Point},
                        {kOwnerShadow, Invalidation::Geometry, ValueKind::Point}};
  for (const Case& c : cases) EXPECT_EQ(value_kind_of(c.prop, c.inv), c.kind) << c.prop;
}

}  // namespace
}  // namespace kelp_motion
