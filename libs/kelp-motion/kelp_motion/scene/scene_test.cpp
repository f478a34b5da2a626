/*
 * Drives a Scene by hand and checks its tree, presence, looks and resolved records against worked
 * values. The fixture owns the scene and a clock that moves only in its frame helper, in fixed
 * steps, so every run gives the same numbers. A test usually inserts nodes, starts a motion or
 * sets a track outright, then steps and reads back the state, a track or a record. State and goals
 * change at the call itself, while records and removal reports need a resolve or a frame first.
 */
#include "kelp_motion/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "kelp_motion/spring.h"

namespace kelp_motion {
namespace {

constexpr double kSceneFrame = 1.0 / 60.0;

// Presence stays at its defaults, whose looks equal the rest look, so a node made from this has
// nothing to animate on entry.
SceneNodeSpec spec_at(Rect r, std::optional<NodeId> parent = std::nullopt) {
  SceneNodeSpec s;
  s.parent = parent;
  s.rect = r;
  return s;
}

// Both looks differ from rest in opacity alone, so presence can be read straight off as opacity:
// 0.5 shows as 0.5. The duration has to be set, because the default of 1e-6 s acts as a jump.
PresenceSpec fade_in(float duration = 0.3f) {
  PresenceSpec p;
  p.enter_duration = duration;
  p.exit_duration = duration;
  p.enter.opacity = 0.0f;
  p.exit.opacity = 0.0f;
  return p;
}

// Built anew for each test, so ids and slots start over. `out` holds spans rather than copies:
// read it, or copy from it, before the next step replaces it.
struct SceneTest : ::testing::Test {
  Scene scene;
  FrameOutput out;
  // The clock moves first, because the scene resolves its tracks at the time the store holds.
  void frame() {
    scene.store.set_time(scene.store.time() + kSceneFrame);
    out = scene.frame();
  }
  // Takes the whole steps that fit: run(0.1) makes 6 frames and run(0.25) makes 15. The 1e-9 keeps
  // the last one when the repeated sum of 1/60 lands a hair above the end.
  void run(double seconds) {
    const double end = scene.store.time() + seconds;
    while (scene.store.time() + kSceneFrame <= end + 1e-9) frame();
  }
  // Needs a record, so the node must be live and resolved at least once. The copy stays as it was
  // when the scene resolves again, which lets a test compare before and after.
  ResolvedNode res(NodeId id) { return *scene.resolved(id); }
  // -1 marks a node without a presence value; it can't be mistaken for a real one, as presence
  // runs between 0 and 1 here.
  float presence(NodeId id) { return scene.scalar(id, prop::Presence).value_or(-1.0f); }
};

TEST_F(SceneTest, InsertUnderMissingParentStops) {
  // The statement runs in a child process, so this process goes on. The text is a regular
  // expression, hence the escaped parentheses.
  EXPECT_DEATH(scene.insert(5, spec_at({}, 9), false, 0.0f),
               "insert NodeId\\(5\\): parent NodeId\\(9\\) isn't in the scene");
}

TEST_F(SceneTest, RemoveTakesTheSubtreeAndReusesSlotsLastFreedFirst) {
  // Node 1 holds 2 and 4, and 2 holds 3; node 5 is a root of its own and must outlive the removal.
  scene.insert(1, spec_at({0, 0, 100, 100}), false, 0);
  scene.insert(2, spec_at({0, 0, 10, 10}, 1), false, 0);
  scene.insert(3, spec_at({0, 0, 10, 10}, 2), false, 0);
  scene.insert(4, spec_at({0, 0, 10, 10}, 1), false, 0);
  scene.insert(5, spec_at({0, 0, 10, 10}), false, 0);
  frame();
  const std::uint32_t slot2 = *scene.slot_of(2);
  const std::uint32_t slot1 = *scene.slot_of(1);
  scene.remove_id(1);
  EXPECT_EQ(scene.node_count(), 1u);
  frame();
  std::vector<NodeId> removed(out.removed.begin(), out.removed.end());
  // Sorted because only the set of removed ids matters here, not the order they are reported in.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<NodeId>{1, 2, 3, 4}));
  frame();
  EXPECT_TRUE(out.removed.empty());  // reported once
  scene.insert(6, spec_at({}), false, 0);
  EXPECT_EQ(*scene.slot_of(6), slot1);  // the node itself was freed last
  scene.insert(7, spec_at({}), false, 0);
  // The slot freed just before node 1's is next in turn. It isn't node 2's, so it belonged to 3 or
  // 4.
  EXPECT_NE(*scene.slot_of(7), slot2);
  scene.rebuild_order();
  EXPECT_EQ(scene.resolve_order().size(), 3u);
}

TEST_F(SceneTest, ResolveOrderIsBreadthFirst) {
  // Inserted so that the orders differ: the levels are {1, 3}, {2, 5} and {4}, while going depth
  // first would give 1, 2, 4, 3, 5.
  scene.insert(1, spec_at({}), false, 0);
  scene.insert(2, spec_at({}, 1), false, 0);
  scene.insert(3, spec_at({}), false, 0);
  scene.insert(4, spec_at({}, 2), false, 0);
  scene.insert(5, spec_at({}, 3), false, 0);
  scene.rebuild_order();
  std::vector<NodeId> ids;
  for (std::uint32_t s : scene.resolve_order()) ids.push_back(scene.node(s).id);
  EXPECT_EQ(ids, (std::vector<NodeId>{1, 3, 2, 5, 4}));
}

TEST_F(SceneTest, EntryAnimatesOnlyWithAVisibleLook) {
  struct Case {
    PresenceSpec presence;
    bool animated;
    std::int32_t state;
  };
  // Has a real duration but looks equal to rest: asking for an animated entry is not enough when
  // there would be nothing to see.
  PresenceSpec rest;
  rest.enter_duration = 0.3f;
  const Case cases[] = {{fade_in(), true, Entering}, {fade_in(), false, Present}, {rest, true, Present}};
  NodeId id = 10;
  for (const Case& c : cases) {
    SceneNodeSpec s = spec_at({0, 0, 10, 10});
    s.presence = c.presence;
    scene.insert(id, s, c.animated, 0);
    EXPECT_EQ(scene.presence_state(id).first, c.state) << id;
    ++id;
  }
  run(1.0);
  EXPECT_EQ(scene.presence_state(10).first, Present);
  EXPECT_EQ(res(10).opacity, 1.0f);
  EXPECT_EQ(scene.presence_state(99).first, -1);
}

// The parent's presence at the moment of insertion decides. Below one half the child counts as
// present at once and is carried by the parent's fade; from one half on it plays its own entry.
TEST_F(SceneTest, ChildRidesOnParentEntryUntilHalfway) {
  SceneNodeSpec parent = spec_at({0, 0, 100, 100});
  parent.presence = fade_in(0.5f);
  scene.insert(1, parent, true, 0);
  SceneNodeSpec child = spec_at({0, 0, 10, 10}, 1);
  child.presence = fade_in();
  scene.insert(2, child, true, 0);
  EXPECT_EQ(scene.presence_state(2).first, Present);
  while (presence(1) < 0.5f) frame();
  scene.insert(3, child, true, 0);
  EXPECT_EQ(scene.presence_state(3).first, Entering);
}

// The exit has to start from the mixture on screen, not from the rest look. At presence 0.5 the
// entry still shifts the node by 20 * 0.5 = 10 points at half opacity, though the exit itself
// heads for -30 points and scale 0.95.
TEST_F(SceneTest, ExitHalfwayThroughEntryShowsNoJump) {
  SceneNodeSpec s = spec_at({10, 10, 50, 50});
  s.presence = fade_in(0.4f);
  s.presence.enter.offset = {0, 20, 0, 0};
  s.presence.exit.offset = {0, -30, 0, 0};
  s.presence.exit.scale = 0.95f;
  scene.insert(1, s, true, 0);
  while (presence(1) < 0.5f) frame();
  const ResolvedNode before = res(1);
  scene.begin_exit(1);
  EXPECT_EQ(scene.presence_state(1).first, Leaving);
  // Resolves without moving the clock, so any difference between the two records comes from
  // starting the exit and not from time passing.
  scene.resolve_now();
  const ResolvedNode after = res(1);
  EXPECT_NEAR(after.opacity, before.opacity, 1e-4f);
  EXPECT_NEAR(after.rect[1], before.rect[1], 0.01f);
  EXPECT_NEAR(after.scale_x, before.scale_x, 1e-4f);
  scene.begin_exit(1);  // a second call is ignored
  EXPECT_EQ(scene.presence_state(1).second, scene.node(*scene.slot_of(1)).epoch);
  bool gone = false;
  // At most 120 frames, or 2 s, for an exit of 0.4 s: an exit that never ends fails the check
  // below instead of hanging the test.
  for (int i = 0; i < 120 && !gone; ++i) {
    frame();
    gone = std::find(out.removed.begin(), out.removed.end(), 1) != out.removed.end();
    if (gone) {
      // its last record is reported in the same output
      EXPECT_TRUE(std::any_of(out.changed.begin(), out.changed.end(), [](const ResolvedNode& r) { return r.id == 1; }));
    }
  }
  EXPECT_TRUE(gone);
  EXPECT_FALSE(scene.slot_of(1).has_value());
}

// No frame runs between the insert and the exit, so presence is still 0 and the look has opacity
// 0. With nothing on screen there is no exit to play; the removal is still reported by the next
// frame.
TEST_F(SceneTest, ExitRightAfterInvisibleEntryRemovesAtOnce) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  scene.insert(1, s, true, 0);
  scene.begin_exit(1);
  EXPECT_FALSE(scene.slot_of(1).has_value());
  frame();
  EXPECT_EQ(std::vector<NodeId>(out.removed.begin(), out.removed.end()), std::vector<NodeId>{1});
}

TEST_F(SceneTest, ExitOfMovementOnlyEntryRestartsFromVisibleLook) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence.enter_duration = 0.3f;
  s.presence.exit_duration = 0.3f;
  s.presence.enter.offset = {0, 40, 0, 0};
  scene.insert(1, s, true, 0);
  // Almost at the start of the entry, yet fully opaque, since this look only moves. Running
  // presence from 0.0005 down to 0 would leave practically no exit to see, so it restarts at 1
  // with the shown look as its starting point.
  scene.store.jump1(1, prop::Presence, ValueKind::Presence, 0.0005f);
  scene.begin_exit(1);
  ASSERT_TRUE(scene.slot_of(1).has_value());
  EXPECT_EQ(scene.presence_state(1).first, Leaving);
  EXPECT_EQ(scene.store.value1(1, prop::Presence), 1.0f);
  EXPECT_EQ(scene.store.goal1(1, prop::Presence), 0.0f);
  const LookMix& b = scene.node(*scene.slot_of(1)).look_b;
  // Index 3 is dy: at presence 0.0005 the entry offset still counts for 1 - 0.0005 of its 40
  // points, which is 39.98.
  EXPECT_NEAR(b[3], 40.0f * 0.9995f, 1e-3f);  // look B is what was on screen
}

TEST_F(SceneTest, ReinsertingALeavingNode) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  scene.insert(1, s, false, 0);
  scene.insert(2, s, false, 0);
  scene.begin_exit(1);
  scene.begin_exit(2);
  run(0.1);
  // Not animated, so the exit is dropped outright: full presence at once, and the frame's goal is
  // the new rectangle before any step.
  scene.insert(1, spec_at({5, 5, 10, 10}), false, 0);
  EXPECT_EQ(scene.presence_state(1).first, Present);
  EXPECT_EQ(presence(1), 1.0f);
  EXPECT_EQ(scene.store.goal_rect(1, prop::Frame), (Rect{5, 5, 10, 10}));
  frame();  // a jump shows at the next step
  EXPECT_EQ(scene.rect(1, prop::Frame), (Rect{5, 5, 10, 10}));
  // An animated return picks up from here. Presence keeps its value and only its goal turns back
  // to 1, so the node doesn't blink.
  const float p = presence(2);
  scene.insert(2, s, true, 0);
  EXPECT_EQ(scene.presence_state(2).first, Entering);
  EXPECT_EQ(presence(2), p);
  EXPECT_EQ(scene.store.goal1(2, prop::Presence), 1.0f);
}

TEST_F(SceneTest, RestartAndSkipEntry) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  scene.insert(1, s, true, 0);
  scene.restart_enter(1);  // only for a present node
  EXPECT_EQ(scene.node(*scene.slot_of(1)).epoch, 0u);
  // Presence is still 0 under a transparent look, so nobody has seen the entry and it can be
  // dropped.
  scene.skip_unseen_enter(1);
  EXPECT_EQ(scene.presence_state(1).first, Present);
  EXPECT_EQ(presence(1), 1.0f);
  scene.restart_enter(1);
  EXPECT_EQ(scene.presence_state(1).first, Entering);
  EXPECT_EQ(presence(1), 0.0f);
  run(0.1);
  scene.skip_unseen_enter(1);  // already visible
  EXPECT_EQ(scene.presence_state(1).first, Entering);
  // Unlike the skip above, this ends the entry even though it is partly visible.
  scene.ensure_entered(1);
  EXPECT_EQ(scene.presence_state(1).first, Present);
}

// Rewinding starts a running entry over; a present or leaving node is left alone.
TEST_F(SceneTest, RewindStartsARunningEntryOver) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  scene.insert(1, s, true, 0);
  scene.insert(2, s, false, 0);
  scene.insert(3, s, false, 0);
  scene.begin_exit(3);
  run(0.1);
  const float leaving = presence(3);
  for (const NodeId id : {1u, 2u, 3u}) scene.rewind_enter(id);
  EXPECT_EQ(presence(1), 0.0f);
  EXPECT_EQ(scene.store.goal1(1, prop::Presence), 1.0f);
  EXPECT_EQ(scene.presence_state(2).first, Present);
  EXPECT_EQ(scene.presence_state(3).first, Leaving);
  EXPECT_EQ(presence(3), leaving);
  // From the rewind on the entry follows its spring from 0 again.
  run(0.1);
  // The clock stands 0.2 s after the insert, but the expected value is the spring from 0 to 1 at
  // 0.1 s: time counts from the rewind.
  EXPECT_NEAR(presence(1), spring::solve(0.3f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f).value, 1e-3);
}

// The exit look a parent gives its departing children replaces the child's
// own, unless the child is already leaving.
TEST_F(SceneTest, ExitLookIsTakenUnlessLeaving) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  scene.insert(1, s, false, 0);
  scene.insert(2, s, false, 0);
  scene.begin_exit(2);
  // Only exit fields are set. The entry fields keep their defaults, which must not leak into the
  // node.
  PresenceSpec look;
  look.exit_duration = 0.5f;
  look.exit.scale = 0.95f;
  look.exit.opacity = 0.25f;
  scene.set_exit_look(1, look);
  scene.set_exit_look(2, look);
  scene.set_exit_look(9, look);  // unknown: nothing
  const PresenceSpec& one = scene.node(*scene.slot_of(1)).presence;
  EXPECT_EQ(one.exit_duration, 0.5f);
  EXPECT_EQ(one.exit.scale, 0.95f);
  EXPECT_EQ(one.enter_duration, 0.3f);  // the entry is the node's own
  EXPECT_EQ(scene.node(*scene.slot_of(2)).presence.exit_duration, 0.3f);
  scene.begin_exit(1);
  run(0.25);
  // Halfway through the 0.5 s that was handed over, from 1 to 0; the node's own 0.3 s would be
  // further along by now.
  EXPECT_NEAR(presence(1), spring::solve(0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.25f).value, 1e-3);
}

TEST_F(SceneTest, NoAnimationSpringEntersInOneStep) {
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in(0.000001f);
  scene.insert(1, s, true, 0);
  frame();
  EXPECT_EQ(scene.presence_state(1).first, Present);
  EXPECT_EQ(res(1).opacity, 1.0f);
}

TEST_F(SceneTest, PresenceLookClamping) {
  struct Case {
    Look in;
    bool transparent;
    float opacity, scale, blur, fade;
  };
  auto look = [](float opacity, float scale, float blur, float fade, std::array<float, 4> offset, bool wide) {
    Look l;
    l.opacity = opacity;
    l.scale = scale;
    l.blur = blur;
    l.fade = fade;
    l.offset = offset;
    l.wide = wide ? 1 : 0;
    return l;
  };
  const float nan = std::nanf("");
  // Opacity and fade are held to 0..1 and blur to at most 4. Scale 0.3 rises to 0.9, or only to
  // 0.5 when wide, and 2 drops to 1.1. The rows with an offset, a NaN one included, end with blur
  // 0, while -0.0 counts as no offset. NaN in the clamped fields passes through.
  const Case cases[] = {
      {look(-1, 0.3f, 10, 1.5f, {0, 0, 0, 0}, false), false, 0, 0.9f, 4, 1},
      {look(3, 0.3f, 10, 0.5f, {-0.0f, 0, 0, 0}, true), false, 1, 0.5f, 4, 0.5f},
      {look(0.5f, 2, 10, 0, {0, 1, 0, 0}, true), false, 0.5f, 1.1f, 0, 0},
      {look(0.5f, 1, 2, 1, {0, 0, nan, 0}, false), true, 0, 1, 0, 1},
      {look(nan, nan, nan, nan, {0, 0, 0, 0}, false), false, nan, nan, nan, nan},
  };
  for (const Case& c : cases) {
    const Look out = PresenceSpec::clamped(c.in, c.transparent);
    // NaN never equals itself, so the rows that expect it need their own test.
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(out.opacity, c.opacity)) << out.opacity;
    EXPECT_TRUE(same(out.scale, c.scale)) << out.scale;
    EXPECT_TRUE(same(out.blur, c.blur)) << out.blur;
    EXPECT_TRUE(same(out.fade, c.fade)) << out.fade;
  }
}

TEST_F(SceneTest, ResolvedFlagsBlurAndReveal) {
  scene.insert(1, spec_at({0, 0, 100, 40}), false, 0);
  scene.insert(2, spec_at({10, 10, 20, 20}, 1), false, 0);
  frame();
  scene.spring2(1, prop::Offset, ValueKind::Point, {30, 0}, 0.3f, 0.0f);
  frame();
  const ResolvedNode child = res(2);
  // Bit 0 tells of the node's own motion and bit 1 of an ancestor's, so the child reads 2. The
  // property bits are split likewise: own from bit 8, ancestors' from bit 16.
  EXPECT_EQ(child.flags & 3u, 2u);
  EXPECT_EQ((child.flags >> 16) & 0xffu, prop_bits(prop::Offset));
  EXPECT_EQ((res(1).flags >> 8) & 0xffu, prop_bits(prop::Offset));

  struct BlurCase {
    float blur;
    float want;
  };
  // Blur of 0.01 resolves to none and clears bit 4, while 0.02 passes unchanged.
  for (const BlurCase c : {BlurCase{0.01f, 0.0f}, BlurCase{0.02f, 0.02f}}) {
    scene.set1(2, prop::Blur, ValueKind::Blur, c.blur);
    frame();
    EXPECT_EQ(res(2).blur, c.want);
    EXPECT_EQ((res(2).flags >> 4) & 1u, c.want > 0 ? 1u : 0u);
  }

  struct RevealCase {
    float amount;
    float inset;
    float feather;
  };
  // The inset is the amount times the width of 100. The feather of 10 can't exceed the inset, so
  // an amount of 0.05 gives 5 for both. Showing from the right edge masks the left side, index 0.
  for (const RevealCase c : {RevealCase{0.25f, 25, 10}, RevealCase{0.05f, 5, 5}}) {
    SceneNodeSpec s = spec_at({0, 0, 100, 50});
    s.presence.enter.reveal_edge = RevealEdge::Right;
    s.presence.enter.reveal_feather = 10;
    s.presence.enter.opacity = 0;
    s.presence.enter_duration = 0.3f;
    scene.insert(3, s, true, 0);
    // The reveal amount is what presence lacks to 1. The jump also drops the running entry, so the
    // step below doesn't move it.
    scene.store.jump1(3, prop::Presence, ValueKind::Presence, 1.0f - c.amount);
    frame();
    EXPECT_NEAR(res(3).mask[0], c.inset, 1e-4f);
    EXPECT_NEAR(res(3).feathers[0], c.feather, 1e-4f);
    EXPECT_EQ((res(3).flags >> 3) & 1u, 1u);
    // Frees the id, so the next case makes a new node instead of inserting into this one.
    scene.remove_id(3);
  }
}

TEST_F(SceneTest, PixelSnapping) {
  struct Case {
    float scale;
    float x;
    float want;
  };
  // The grid is 1/(64 * scale). At scale 2, 10.003 * 128 = 1280.384 rounds to 1280, or 10.0, and
  // 10.004 * 128 = 1280.512 rounds to 1281, or 10.0078125. At scale 1, 10.01 * 64 = 640.64 rounds
  // to 641, or 10.015625.
  const Case cases[] = {{2, 10.003f, 10.0f}, {2, 10.004f, 10.0078125f}, {1, 10.01f, 10.015625f}};
  NodeId id = 1;
  for (const Case& c : cases) {
    scene.store.set_scale(c.scale);
    scene.insert(id, spec_at({c.x, 0, 10, 10}), false, 0);
    scene.resolve_now();
    EXPECT_EQ(res(id).rect[0], c.want) << c.x;
    // The right edge is snapped by itself and the width follows from the two edges, so rectangles
    // that share an edge still share it after snapping.
    EXPECT_EQ(res(id).rect[0] + res(id).rect[2], std::round((c.x + 10) * 64 * c.scale) / (64 * c.scale));
    ++id;
  }
}

TEST_F(SceneTest, ShortTracksOfBuiltInsReadAsAbsent) {
  scene.insert(1, spec_at({5, 6, 10, 10}), false, 0);
  scene.spring1(1, prop::Frame, ValueKind::Point, 99.0f, 0.3f, 0.0f);  // one lane where four are used
  scene.spring1(1, prop::Radius, ValueKind::Length, 3.0f, 0.3f, 0.0f);
  frame();
  EXPECT_EQ(res(1).rect, (std::array<float, 4>{5, 6, 10, 10}));
  EXPECT_EQ(res(1).radii, (std::array<float, 4>{0, 0, 0, 0}));
  // The track heads for 99, but with a single lane it doesn't count as a frame track, so the node
  // can't be settled there.
  EXPECT_FALSE(scene.frame_settled(1, {99, 6, 10, 10}));
  (void)scene.position_error();
}

TEST_F(SceneTest, ReducedMotionDropsLookOffsetsButMixesOpacity) {
  scene.store.set_reduced_motion(true);
  SceneNodeSpec s = spec_at({0, 0, 10, 10});
  s.presence = fade_in();
  s.presence.enter.offset = {0, 30, 0, 0};
  scene.insert(1, s, true, 0);
  scene.store.jump1(1, prop::Presence, ValueKind::Presence, 0.5f);
  frame();
  // At presence 0.5 the offset would have moved the node by 15 points; only the opacity takes its
  // halfway value.
  EXPECT_EQ(res(1).rect[1], 0.0f);
  EXPECT_FLOAT_EQ(res(1).opacity, 0.5f);
}

// The count of leaving nodes follows every change of presence: exits begun (once each),
// a leaving node inserted again, a leaving subtree removed, exits that end in a frame.
TEST_F(SceneTest, LeavingCountFollowsPresenceChanges) {
  SceneNodeSpec shown = spec_at({0, 0, 10, 10});
  shown.presence = fade_in(0.2f);
  const auto under = [&](NodeId parent) {
    SceneNodeSpec s = shown;
    s.parent = parent;
    return s;
  };
  scene.insert(1, shown, false, 0);
  scene.insert(2, under(1), false, 0);
  scene.insert(3, under(1), false, 0);
  scene.insert(4, shown, false, 0);
  scene.insert(5, shown, false, 0);
  frame();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::size_t leaving;
  };
  // The steps build on each other, so their order matters. Only the last one moves the clock, so
  // no exit can end by itself in between.
  const std::vector<Step> steps = {
      {"exit begun", [&] { scene.begin_exit(2); }, 1},
      {"exit begun twice", [&] { scene.begin_exit(2); }, 1},
      {"two more exits", [&] { scene.begin_exit(4), scene.begin_exit(5); }, 3},
      {"a leaving node comes back", [&] { scene.insert(5, shown, true, 0); }, 2},
      {"a leaving node comes back at once", [&] { scene.insert(4, shown, false, 0); }, 1},
      {"its parent removed", [&] { scene.remove_id(1); }, 0},
      {"another exit", [&] { scene.begin_exit(5); }, 1},
      {"the exit ends", [&] { run(1.0); }, 0},
  };
  for (const Step& step : steps) {
    step.act();
    std::size_t asked = 0;
    // Counts again from the per-node states, to catch a counter that drifts from them. Removed ids
    // answer -1 and add nothing.
    for (NodeId id = 1; id <= 5; ++id) asked += scene.presence_state(id).first == Leaving ? 1 : 0;
    EXPECT_EQ(scene.leaving_count(), step.leaving) << step.what;
    EXPECT_EQ(scene.leaving_count(), asked) << step.what;
  }
}

}  // namespace
}  // namespace kelp_motion
