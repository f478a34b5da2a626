/*
 * Drives the motion store through its public calls and checks what can be read back: reused slots
 * and lane blocks, jumps, shifts, clock rates, wake times, node chains and change stamps. Tests
 * that let time pass go through a fixture, which sets the store time and then steps once per
 * frame; the others call a bare store. Handles carry a track and its version, so a handle kept
 * past a release reads as dead. The stamp tests build a new store for each case but gather the
 * stamps of all cases in one set, because a stamp must be unique across stores.
 */
#include "kelp_motion/store/store.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kelp_motion {
namespace {

// The number matters: the death test below expects NodeId(7) in the message, and a later test
// derives the value 102 from it.
constexpr NodeId kStoredNode = 7;

// A store whose clock the test advances frame by frame.
struct Fixture {
  Store store;
  // Steps whole frames only, so a target less than one dt ahead does nothing. The time is a
  // running sum of dt, and the 1e-12 keeps rounding in that sum from dropping the last frame: with
  // the default dt, 0.05 is meant to be exactly 3 frames.
  void run_until(double t, double dt = 1.0 / 60.0) {
    while (store.time() + dt <= t + 1e-12) {
      // The time must be set first, since the step takes no argument and works from the time the
      // store already holds.
      store.set_time(store.time() + dt);
      store.step();
    }
  }
};

// Copies the lanes out, so the result outlives later changes to the store. A handle whose version
// is no longer current gives an empty vector, which then fails a comparison with expected values
// instead of reading absent data.
std::vector<float> values_of(const Store& s, TrackHandle h) {
  auto v = s.values(h.track, h.version);
  return v ? std::vector<float>(v->begin(), v->end()) : std::vector<float>{};
}

TEST(StoreTracks, LaneCountMisuseStops) {
  Store s;
  const float init[2] = {1, 2};
  s.track(kStoredNode, 3, ValueKind::Ratio, init, 2);
  // The track is keyed by node and property, so this asks for the same track with another lane
  // count. EXPECT_DEATH runs the call in a child process, so the two-lane track is still there for
  // the next check. The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(s.track(kStoredNode, 3, ValueKind::Ratio, init, 4),
               "property PropId\\(3\\) of NodeId\\(7\\) was created with 2 lanes, used with 4");
  EXPECT_DEATH(s.jump1(kStoredNode, 3, ValueKind::Ratio, 1.0f), "was created with 2 lanes, used with 1");
  // The two counts just outside the allowed 1..16. Property 9 has no track yet, so the range check
  // is what stops these calls, not the mismatch with an earlier count.
  for (std::size_t n : {std::size_t{0}, std::size_t{17}}) {
    EXPECT_DEATH(s.track(kStoredNode, 9, ValueKind::Ratio, init, n), "assertion failed: n > 0 && n <= MAX_LANES");
  }
}

TEST(StoreTracks, ExistingTrackIgnoresNewInitialValues) {
  Store s;
  const float a[1] = {1.0f};
  const float b[1] = {5.0f};
  const auto id = s.track(kStoredNode, 0, ValueKind::Fraction, a, 1);
  // The same key gives back the same track, and b is ignored: the value stays 1, not 5. A caller
  // that wants to set the value of a track that may exist has to jump it.
  EXPECT_EQ(s.track(kStoredNode, 0, ValueKind::Fraction, b, 1), id);
  EXPECT_EQ(s.value1(kStoredNode, 0), 1.0f);
}

// A slot and a lane block are recycled separately. Releasing raises the slot's version by one, so
// the old handle stays dead even though the new track has the same index.
TEST(StoreTracks, ReleasedBlocksAndSlotsAreReused) {
  Store s;
  const auto a = s.jump2(kStoredNode, 2, ValueKind::Point, {1, 2});
  const std::uint32_t lane = s.first_lane(a.track);
  s.unlink(kStoredNode, a.track);
  s.release_track(a.track);
  EXPECT_FALSE(s.values(a.track, a.version).has_value());
  const auto b = s.jump2(kStoredNode, 11, ValueKind::Ratio, {0, 0});
  EXPECT_EQ(s.first_lane(b.track), lane);
  EXPECT_EQ(b.track, a.track);
  EXPECT_EQ(b.version, a.version + 1);
  EXPECT_FALSE(s.is_live(a.track, a.version));
  s.unlink(kStoredNode, b.track);
  s.release_track(b.track);
  // The slot is shared by tracks of every width and comes back, but free blocks are kept per lane
  // count, so the free two-lane block is passed over and the four lanes lie elsewhere.
  const auto four = s.jump4(kStoredNode, 1, ValueKind::Point, {0, 0, 1, 1});
  EXPECT_NE(s.first_lane(four.track), lane);  // a four-lane track never takes a two-lane block
  EXPECT_EQ(four.track, a.track);
}

TEST(StoreTracks, JumpToSettledValuesChangesNothing) {
  Store s;
  const auto first = s.jump2(kStoredNode, 2, ValueKind::Point, {3, 4});
  EXPECT_TRUE(first.changed);
  // Publishes the change of the first jump. Without this step that change would still be waiting,
  // and the next step would list it although the second jump did nothing.
  s.step();
  const auto again = s.jump2(kStoredNode, 2, ValueKind::Point, {3, 4});
  EXPECT_FALSE(again.changed);
  s.step();
  EXPECT_TRUE(s.changes().empty());
}

TEST(StoreTracks, SettledAtIsExact) {
  Fixture f;
  auto h = f.store.jump1(kStoredNode, 0, ValueKind::Fraction, 0.0f);
  Transition tr = Transition::of(MotionSpec::spring(0.3f, 0.0f));
  const float one[1] = {1.0f};
  f.store.animate(h.track, one, tr);
  f.run_until(0.05);
  EXPECT_FALSE(f.store.settled_at(h.track, one));
  f.run_until(3.0);
  EXPECT_TRUE(f.store.settled_at(h.track, one));
  const float nan[1] = {std::nanf("")};
  // NaN equals nothing, itself included, so a NaN target never counts as reached.
  EXPECT_FALSE(f.store.settled_at(h.track, nan));
  // An empty span has no lane that could disagree, so the settled track matches it.
  EXPECT_TRUE(f.store.settled_at(h.track, {}));
  // A delayed retarget keeps the track running and unsettled although nothing moved yet.
  Transition later = Transition::of(MotionSpec::spring(0.3f, 0.0f));
  // The start lies one second after the current time of about 3 s. Until then the value still
  // equals the old goal of 1, so settled_at has to look at the waiting retarget as well as at the
  // values.
  later.delay = 1.0f;
  const float two[1] = {2.0f};
  f.store.animate(h.track, two, later);
  EXPECT_FALSE(f.store.settled_at(h.track, one));
}

TEST(StoreTracks, ShiftMovesOnlyNonZeroLanes) {
  Fixture f;
  const auto h = f.store.jump2(kStoredNode, 2, ValueKind::Point, {0, 0});
  Transition tr = Transition::of(MotionSpec::spring(0.4f, 0.2f));
  const float goal[2] = {10, 10};
  f.store.animate(h.track, goal, tr);
  f.run_until(0.1);
  const float before0 = f.store.lane_values()[f.store.first_lane(h.track)];
  const float before1 = f.store.lane_values()[f.store.first_lane(h.track) + 1];
  // Lane 0 gets a zero delta and must keep its value bit for bit. Lane 1 moves value and goal
  // together, so the motion goes on undisturbed: its goal of 10 becomes 15, and that is where it
  // comes to rest.
  const float d[2] = {0, 5};
  f.store.shift(h.track, d);
  EXPECT_EQ(f.store.lane_values()[f.store.first_lane(h.track)], before0);
  EXPECT_EQ(f.store.lane_values()[f.store.first_lane(h.track) + 1], before1 + 5);
  EXPECT_EQ(f.store.goal2(kStoredNode, 2), (std::array<float, 2>{10, 15}));
  f.run_until(4.0);
  EXPECT_EQ(values_of(f.store, h), (std::vector<float>{10, 15}));
}

TEST(StoreClocks, RateZeroFreezesAndRateOneRebases) {
  Fixture f;
  const auto h = f.store.jump1(kStoredNode, 0, ValueKind::Fraction, 0.0f);
  Transition tr = Transition::of(MotionSpec::tween(1.0f, Easing::linear()));
  const float one[1] = {1.0f};
  f.store.animate(h.track, one, tr);
  f.run_until(0.25);
  const float at_freeze = values_of(f.store, h)[0];
  // Any rate other than 1 puts the node on a clock of its own, counted by its users; going back to
  // 1 returns it to the store clock and drops the user.
  f.store.set_node_rate(kStoredNode, 0.0f);
  ASSERT_TRUE(f.store.node_clock(kStoredNode).has_value());
  const std::uint32_t clock = *f.store.node_clock(kStoredNode);
  EXPECT_EQ(f.store.clock_users(clock), 1u);
  f.run_until(0.25 + 1.0 / 60);
  EXPECT_EQ(f.store.changes().size(), 1u);  // visited once more, then reported idle
  f.run_until(1.0);
  EXPECT_TRUE(f.store.changes().empty());
  EXPECT_EQ(values_of(f.store, h)[0], at_freeze);
  // Frozen is not settled: the track drops out of the changes but still counts as running, so it
  // can resume.
  EXPECT_TRUE(f.store.is_running(kStoredNode, 0));
  f.store.set_node_rate(kStoredNode, 1.0f);
  EXPECT_FALSE(f.store.node_clock(kStoredNode).has_value());
  EXPECT_EQ(f.store.clock_users(clock), 0u);
  // The one-second linear tween stopped at about 0.25 while the store time went on to 1.0. One
  // frame after resuming it must read about 0.267. Were its start not moved along with the clock
  // change, the whole second would seem to have passed and it would jump to its end.
  f.run_until(1.0 + 1.0 / 60);
  EXPECT_NEAR(values_of(f.store, h)[0], at_freeze + 1.0f / 60, 1e-4f);  // continues where it stopped
  // About 0.75 s of the tween were left at 1.0, so it ends near 1.75, and its last value is
  // exactly the goal.
  f.run_until(2.0);
  EXPECT_EQ(values_of(f.store, h)[0], 1.0f);
}

TEST(StoreClocks, RateClampingAndSharing) {
  Store s;
  struct Case {
    float rate;
    float want;
  };
  // Rates that are not finite fall back to normal speed and negative ones stop the clock. The 0.5
  // has to come last, because the sharing check after the loop relies on node 1 being left at that
  // rate.
  const Case cases[] = {{std::nanf(""), 1.0f}, {INFINITY, 1.0f}, {-3.0f, 0.0f}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    s.set_node_rate(1, c.rate);
    EXPECT_EQ(s.clock_rate(1), c.want) << c.rate;
  }
  // Nodes with an equal rate share one clock, so its user count reaches 2 instead of a second
  // clock being made.
  s.set_node_rate(2, 0.5f);
  EXPECT_EQ(s.node_clock(1), s.node_clock(2));
  EXPECT_EQ(s.clock_users(*s.node_clock(1)), 2u);
}

// The wake time is in store time and is given only while the sole thing to wait for is a delayed
// start. None has two meanings, nothing to wait for or a frame needed now, so a caller must also
// ask whether anything runs.
TEST(StoreClocks, NextWake) {
  Fixture f;
  EXPECT_FALSE(f.store.next_wake().has_value());
  const auto h = f.store.jump1(kStoredNode, 0, ValueKind::Fraction, 0.0f);
  Transition delayed = Transition::of(MotionSpec::spring(0.3f, 0.0f));
  delayed.delay = 0.5f;
  const float one[1] = {1.0f};
  f.store.animate(h.track, one, delayed);
  ASSERT_TRUE(f.store.next_wake().has_value());
  EXPECT_DOUBLE_EQ(*f.store.next_wake(), 0.5);
  f.store.set_node_rate(kStoredNode, 0.5f);
  // The 0.5 s of delay pass on the node's clock, which at rate 0.5 needs 0.5 / 0.5 = 1.0 s of
  // store time.
  EXPECT_DOUBLE_EQ(*f.store.next_wake(), 1.0);  // half speed: twice as long in store time
  f.store.set_node_rate(kStoredNode, 1.0f);
  const auto g = f.store.jump1(kStoredNode + 1, 0, ValueKind::Fraction, 0.0f);
  Transition now = Transition::of(MotionSpec::spring(0.3f, 0.0f));
  f.store.animate(g.track, one, now);
  EXPECT_FALSE(f.store.next_wake().has_value());  // a running segment needs every frame
}

TEST(StoreNodes, ReleaseNodeReleasesEveryTrackAndItsClock) {
  Store s;
  // The rate is set before the node has any track. It belongs to the node, and tracks made later
  // take its clock, as the track_clock check shows.
  s.set_node_rate(kStoredNode, 0.5f);
  s.set_node_rate(kStoredNode + 1, 0.5f);
  const std::uint32_t clock = *s.node_clock(kStoredNode);
  const auto a = s.jump1(kStoredNode, 0, ValueKind::Fraction, 1);
  const auto b = s.jump2(kStoredNode, 2, ValueKind::Point, {1, 2});
  const auto c = s.jump4(kStoredNode, 1, ValueKind::Point, {1, 2, 3, 4});
  EXPECT_EQ(s.node_tracks(kStoredNode), (std::vector<std::uint32_t>{c.track, b.track, a.track}));
  EXPECT_EQ(s.track_clock(a.track), clock);
  s.release_node(kStoredNode);
  for (const auto& h : {a, b, c}) EXPECT_FALSE(s.is_live(h.track, h.version));
  EXPECT_TRUE(s.node_tracks(kStoredNode).empty());
  // The two nodes shared this clock. The release gives up one use only, so the other node's clock
  // stays.
  EXPECT_EQ(s.clock_users(clock), 1u);
  EXPECT_FALSE(s.find(kStoredNode, 0).has_value());
}

// A property is found on every node that holds a track of it, and on none once the
// last such track is released; the other nodes' tracks of it and other properties are
// untouched. Property 64 is a paint colour; 300 lies beyond the properties counted.
TEST(StoreNodes, FindFollowsTheTracksOfEachProperty) {
  // The per-property counts have 128 entries: 64 has one, so a count of zero answers a read
  // without the map, while 300 always needs the lookup. Both paths must give the same answers.
  for (const PropId prop : {PropId{64}, PropId{300}}) {
    Store s;
    const NodeId other = kStoredNode + 1;
    EXPECT_FALSE(s.find(kStoredNode, prop).has_value());
    const auto mine = s.jump4(kStoredNode, prop, ValueKind::Point, {1, 2, 3, 4});
    const auto theirs = s.jump4(other, prop, ValueKind::Point, {5, 6, 7, 8});
    const auto scalar = s.jump1(kStoredNode, 0, ValueKind::Fraction, 1);
    EXPECT_EQ(s.find(kStoredNode, prop), mine.track) << prop;
    EXPECT_EQ(s.find(other, prop), theirs.track) << prop;
    EXPECT_FALSE(s.find(other, 0).has_value()) << prop;
    s.release_track(mine.track);
    // Two tracks of the property exist, so its count goes from 2 to 1 with the first release. If
    // the repeat lowered it again to 0, find would report nothing for the other node although its
    // track is still live.
    s.release_track(mine.track);  // a second release of a dead track changes nothing
    EXPECT_FALSE(s.find(kStoredNode, prop).has_value()) << prop;
    EXPECT_EQ(s.find(other, prop), theirs.track) << prop;
    s.release_node(other);
    EXPECT_FALSE(s.find(other, prop).has_value()) << prop;
    EXPECT_EQ(s.find(kStoredNode, 0), scalar.track) << prop;
    const auto again = s.jump4(other, prop, ValueKind::Point, {1, 1, 1, 1});
    EXPECT_EQ(s.find(other, prop), again.track) << prop;
  }
}

TEST(StoreNodes, UnlinkMiddleOfChain) {
  Store s;
  const auto a = s.jump1(kStoredNode, 0, ValueKind::Fraction, 1);
  const auto b = s.jump1(kStoredNode, 3, ValueKind::Ratio, 1);
  const auto c = s.jump1(kStoredNode, 5, ValueKind::Blur, 1);
  // The chain runs c, b, a, newest first and linked one way, so removing b has to make c point to
  // a. The next two calls cover the other cases: removing the head, then the last track left.
  s.unlink(kStoredNode, b.track);
  EXPECT_EQ(s.node_tracks(kStoredNode), (std::vector<std::uint32_t>{c.track, a.track}));
  s.unlink(kStoredNode, c.track);
  EXPECT_EQ(s.node_tracks(kStoredNode), (std::vector<std::uint32_t>{a.track}));
  s.unlink(kStoredNode, a.track);
  EXPECT_TRUE(s.node_tracks(kStoredNode).empty());
}

// Erased entries leave their index slots for the next tracks: a store whose tracks are
// made, released and made again on other nodes answers as a store that only ever made
// the last ones.
TEST(StoreNodes, TracksMadeOnKeptEntriesAnswerAsFreshOnes) {
  struct Made {
    NodeId node;
    PropId prop;
  };
  const std::vector<Made> first{{kStoredNode, 1}, {kStoredNode, 2}, {kStoredNode + 1, 1}};
  const std::vector<Made> then{
      {kStoredNode + 2, 2}, {kStoredNode + 3, 1}, {kStoredNode + 3, 2}, {kStoredNode + 4, 1}, {kStoredNode + 5, 2}};
  Store reused;
  for (const Made& m : first) reused.jump4(m.node, m.prop, ValueKind::Point, {1, 2, 3, 4});
  // Entries are given up in both ways, a whole node at once here and a single track by unlink and
  // release below, so the later tracks meet slots left by each.
  reused.release_node(kStoredNode);
  const std::uint32_t single = *reused.find(kStoredNode + 1, 1);
  reused.unlink(kStoredNode + 1, single);
  reused.release_track(single);
  Store fresh;
  for (const Made& m : then) {
    // Each value names its node and property, so a lookup that lands on another entry shows up:
    // node 10 with property 2 gives 10 * 10 + 2 = 102.
    const float v = static_cast<float>(m.node * 10 + m.prop);
    reused.jump4(m.node, m.prop, ValueKind::Point, {v, v, v, v});
    fresh.jump4(m.node, m.prop, ValueKind::Point, {v, v, v, v});
  }
  // The range starts with the two nodes whose tracks were removed, so leftovers of them would be
  // seen too. Only chain lengths are compared, since track indices may differ between the two
  // stores.
  for (NodeId node = kStoredNode; node <= kStoredNode + 5; ++node) {
    EXPECT_EQ(reused.has_tracks(node), fresh.has_tracks(node)) << node;
    EXPECT_EQ(reused.node_tracks(node).size(), fresh.node_tracks(node).size()) << node;
    for (const PropId prop : {PropId{1}, PropId{2}}) {
      EXPECT_EQ(reused.find(node, prop).has_value(), fresh.find(node, prop).has_value()) << node << " " << prop;
      EXPECT_EQ(reused.value4(node, prop), fresh.value4(node, prop)) << node << " " << prop;
    }
  }
  // Checked outright as well, because comparing the two stores would miss an error that both make.
  EXPECT_FALSE(reused.has_tracks(kStoredNode));
  EXPECT_FALSE(reused.has_tracks(kStoredNode + 1));
  EXPECT_EQ(reused.value4(kStoredNode + 3, 2), (std::array<float, 4>{102, 102, 102, 102}));
}

// A node's settled stamp is replaced by every change to its tracks, by a stamp no store
// gave before, and by nothing else; it is absent while one of its tracks runs and 0 once
// it has none.
TEST(StoreNodes, SettledStampMarksEveryChangeToTheNodesTracks) {
  // What the stamp must do: stay as it was, be replaced by one not given before, be absent because
  // a track runs, or read 0 because no track is left.
  enum class Then { same, fresh, running, none };
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
    Then then;
  };
  const auto glide = Transition::of(MotionSpec::tween(0.1f, Easing::ease_in_out()));
  const std::vector<Case> cases{
      {"a jump to another value", [](Fixture& f) { f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 0.5f); },
       Then::fresh},
      {"a jump to the same value", [](Fixture& f) { f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 1); }, Then::same},
      {"a jump there and back",
       [](Fixture& f) {
         // The values end as they began, yet the stamp must differ: it marks that changes
         // happened, not what the values are.
         f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 0.5f);
         f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 1);
       },
       Then::fresh},
      {"a shift",
       [](Fixture& f) {
         const float d[1] = {0.25f};
         f.store.shift(*f.store.find(kStoredNode, 1), d);
       },
       Then::fresh},
      {"another track made", [](Fixture& f) { f.store.jump1(kStoredNode, 3, ValueKind::Ratio, 1); }, Then::fresh},
      {"one of its tracks removed",
       [](Fixture& f) {
         const std::uint32_t t = *f.store.find(kStoredNode, 2);
         f.store.unlink(kStoredNode, t);
         f.store.release_track(t);
       },
       Then::fresh},
      {"every track removed", [](Fixture& f) { f.store.release_node(kStoredNode); }, Then::none},
      {"its clock's rate set", [](Fixture& f) { f.store.set_node_rate(kStoredNode, 0.5f); }, Then::fresh},
      {"another node's track jumped", [](Fixture& f) { f.store.jump1(kStoredNode + 1, 1, ValueKind::Ratio, 0.5f); },
       Then::same},
      {"a step with nothing running", [](Fixture& f) { f.run_until(0.5); }, Then::same},
      {"a glide started", [&](Fixture& f) { f.store.animate1_or_create(kStoredNode, 1, ValueKind::Ratio, glide, 2); },
       Then::running},
      {"a glide run to its end",
       [&](Fixture& f) {
         // The glide lasts 0.1 s, so running to 0.5 s settles it. A stamp is then present again,
         // but not the one from before the start.
         f.store.animate1_or_create(kStoredNode, 1, ValueKind::Ratio, glide, 2);
         f.run_until(0.5);
       },
       Then::fresh},
  };
  // Declared outside the loop so that it spans all the stores built below; a counter that began
  // anew in each store would repeat a stamp and fail the insert.
  std::set<std::uint64_t> given;
  for (const Case& c : cases) {
    Fixture f;
    f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 1);
    f.store.jump1(kStoredNode, 2, ValueKind::Ratio, 1);
    f.store.jump1(kStoredNode + 1, 1, ValueKind::Ratio, 1);
    // Lets a step publish the setup jumps before the first reading, so that whatever differs
    // afterwards comes from the case itself.
    f.run_until(1.0 / 60.0);
    const std::optional<std::uint64_t> before = f.store.settled_stamp(kStoredNode);
    ASSERT_TRUE(before.has_value()) << c.what;
    // Zero is kept for a node without tracks, so a node that has some must never read it.
    ASSERT_NE(*before, 0u) << c.what;
    EXPECT_TRUE(given.insert(*before).second) << c.what << ": a stamp given before";
    c.change(f);
    const std::optional<std::uint64_t> after = f.store.settled_stamp(kStoredNode);
    switch (c.then) {
      case Then::same:
        EXPECT_EQ(after, before) << c.what;
        break;
      case Then::fresh:
        ASSERT_TRUE(after.has_value()) << c.what;
        EXPECT_TRUE(given.insert(*after).second) << c.what << ": a stamp given before";
        break;
      case Then::running:
        EXPECT_FALSE(after.has_value()) << c.what;
        break;
      case Then::none:
        EXPECT_EQ(after, std::optional<std::uint64_t>(0)) << c.what;
        break;
    }
  }
  EXPECT_EQ(Store{}.settled_stamp(kStoredNode), std::optional<std::uint64_t>(0));
}

// The store's change stamp is replaced, by a stamp no store gave before, by every change
// that replaces any node's settled stamp or removes a node's tracks, and by nothing else.
TEST(StoreNodes, ChangeStampHoldsWhileEveryNodesSettledStampDoes) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
    bool changes;
  };
  const auto glide = Transition::of(MotionSpec::tween(0.1f, Easing::ease_in_out()));
  const std::vector<Case> cases{
      {"a jump to another value", [](Fixture& f) { f.store.jump1(kStoredNode + 1, 1, ValueKind::Ratio, 0.5f); }, true},
      {"a jump to the same value", [](Fixture& f) { f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 1); }, false},
      {"a track made for a node without tracks",
       [](Fixture& f) { f.store.jump1(kStoredNode + 2, 1, ValueKind::Ratio, 1); }, true},
      {"a track made for a node with tracks", [](Fixture& f) { f.store.jump1(kStoredNode, 3, ValueKind::Ratio, 1); },
       true},
      {"every track of a node removed", [](Fixture& f) { f.store.release_node(kStoredNode + 1); }, true},
      {"a node's clock rate set", [](Fixture& f) { f.store.set_node_rate(kStoredNode, 0.5f); }, true},
      {"a step with nothing running", [](Fixture& f) { f.run_until(0.5); }, false},
      {"a glide started", [&](Fixture& f) { f.store.animate1_or_create(kStoredNode, 1, ValueKind::Ratio, glide, 2); },
       true},
  };
  // The third node has no tracks in the setup and reads 0, so the case that makes its first track
  // is seen here as well.
  const std::array<NodeId, 3> nodes{kStoredNode, kStoredNode + 1, kStoredNode + 2};
  const auto settled = [&](const Store& s) {
    std::array<std::optional<std::uint64_t>, 3> out;
    for (std::size_t k = 0; k < nodes.size(); ++k) out[k] = s.settled_stamp(nodes[k]);
    return out;
  };
  std::set<std::uint64_t> given;
  for (const Case& c : cases) {
    Fixture f;
    // Taken before any track exists: even an untouched store must start with a stamp of its own,
    // or data cached against one store could seem valid for another.
    EXPECT_TRUE(given.insert(f.store.change_stamp()).second) << c.what << ": a new store's stamp given before";
    f.store.jump1(kStoredNode, 1, ValueKind::Ratio, 1);
    f.store.jump1(kStoredNode + 1, 1, ValueKind::Ratio, 1);
    f.run_until(1.0 / 60.0);
    const std::uint64_t before = f.store.change_stamp();
    const auto settled_before = settled(f.store);
    c.change(f);
    const std::uint64_t after = f.store.change_stamp();
    // Starting a glide counts as a change too, since it turns a settled stamp into none.
    EXPECT_EQ(after != before, c.changes) << c.what;
    // This is the promise a caller relies on: an unchanged store stamp means that no node's
    // settled stamp moved, so one comparison can stand in for asking every node.
    if (after == before) {
      EXPECT_EQ(settled(f.store), settled_before) << c.what;
    } else {
      EXPECT_TRUE(given.insert(after).second) << c.what << ": a stamp given before";
    }
  }
}

}  // namespace
}  // namespace kelp_motion
