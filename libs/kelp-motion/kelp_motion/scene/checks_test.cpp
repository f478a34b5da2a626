#include "kelp_motion/scene/checks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/store/queries.h"

namespace kelp_motion::scene {
namespace {

// One pair asked through a scan made for it alone.
bool same_placement(const PlacementContext& cx, const PlacementNode& o, const PlacementNode& n, bool check_motion) {
  return same_placement(PlacementScan(cx, check_motion), o, n);
}

// The rules read one by one for one pair, with the store probed for every node: what a
// scan made once for a commit must answer for each of its pairs.
bool by_each_rule(const PlacementContext& cx, const PlacementNode& o, const PlacementNode& n, bool check_motion) {
  if (!placement::pair_keeps(o, n)) return false;
  if (check_motion && cx.scene.store.has_motion(n.id)) return false;
  if (cx.scene.presence_state(n.id).first != Present) return false;
  if (placement::listed(cx, n.id)) return false;
  return placement::text_keeps(cx, o, n.id);
}

TEST(SamePlacement, EveryConditionCanForbidKeeping) {
  Scene s;
  SceneNodeSpec spec;
  spec.rect = {0, 0, 10, 10};
  s.insert(1, spec, false, 0);
  spec.presence.exit.opacity = 0;
  spec.presence.exit_duration = 0.3f;
  s.insert(2, spec, false, 0);
  s.begin_exit(2);
  s.insert(3, spec, false, 0);
  s.spring1(3, prop::Opacity, ValueKind::Fraction, 0.0f, 0.3f, 0.0f);

  const PlacementNode base{1, {0, 0, 10, 10}, 0, std::nullopt, false};
  std::vector<MovingEntry> moving;
  std::vector<NodeId> commit_ids;
  bool text_same = true;
  PlacementContext cx{s, moving, commit_ids, [&](NodeId) { return text_same; }};
  EXPECT_TRUE(same_placement(cx, base, base, true));

  struct Case {
    const char* what;
    PlacementNode old_node;
    PlacementNode new_node;
    bool check_motion;
    bool want;
  };
  auto with = [&](auto f) {
    PlacementNode n = base;
    f(n);
    return n;
  };
  const Case cases[] = {
      {"other id", base, with([](PlacementNode& n) { n.id = 9; }), false, false},
      {"moved", base, with([](PlacementNode& n) { n.rect.x = 1; }), false, false},
      {"NaN rect", with([](PlacementNode& n) { n.rect.y = NAN; }), with([](PlacementNode& n) { n.rect.y = NAN; }),
       false, false},
      {"leaving", with([](PlacementNode& n) { n.id = 2; }), with([](PlacementNode& n) { n.id = 2; }), false, false},
      {"running, checked", with([](PlacementNode& n) { n.id = 3; }), with([](PlacementNode& n) { n.id = 3; }), true,
       false},
      {"running, unchecked", with([](PlacementNode& n) { n.id = 3; }), with([](PlacementNode& n) { n.id = 3; }),
       false, true},
      {"not in scene", with([](PlacementNode& n) { n.id = 8; }), with([](PlacementNode& n) { n.id = 8; }), false,
       false},
      {"forbidden", base, with([](PlacementNode& n) { n.forbid_keep = 1; }), false, false},
      {"default visual", with([](PlacementNode& n) { n.visual = std::pair{2u, 0ull}; }), base, false, true},
      {"other visual", with([](PlacementNode& n) { n.visual = std::pair{2u, 1ull}; }), base, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_placement(cx, c.old_node, c.new_node, c.check_motion), c.want) << c.what;

  moving.push_back({1, {}});
  PlacementContext with_moving{s, moving, commit_ids, cx.text_unchanged};
  EXPECT_FALSE(same_placement(with_moving, base, base, false));
  commit_ids.push_back(1);
  PlacementContext with_commit{s, {}, commit_ids, cx.text_unchanged};
  EXPECT_FALSE(same_placement(with_commit, base, base, false));
  const PlacementNode text = with([](PlacementNode& n) { n.has_text = true; });
  EXPECT_TRUE(same_placement(cx, text, base, false));
  text_same = false;
  EXPECT_FALSE(same_placement(cx, text, base, false));
}

// The scan made once for a commit answers every pair as the single test does, in every
// context: a running node, one that shares its place in the scan's filter but runs
// nothing, a leaving and an entering node, moving entries, listed ids and text checks.
TEST(PlacementScan, AnswersEveryPairAsTheSingleTest) {
  Scene s;
  SceneNodeSpec spec;
  spec.rect = {0, 0, 10, 10};
  spec.presence.exit.opacity = 0;
  spec.presence.exit_duration = 0.3f;
  spec.presence.enter.opacity = 0;
  spec.presence.enter_duration = 0.3f;
  constexpr NodeId kBeside = 3 + 4096;  // the running node's neighbour in the filter
  for (const NodeId id : {NodeId{1}, NodeId{2}, NodeId{3}, kBeside}) s.insert(id, spec, false, 0);
  s.insert(5, spec, true, 0);  // still entering
  s.begin_exit(2);
  s.spring1(3, prop::Opacity, ValueKind::Fraction, 0.0f, 0.3f, 0.0f);

  std::vector<PlacementNode> nodes;
  for (const NodeId id : {NodeId{1}, NodeId{2}, NodeId{3}, kBeside, NodeId{5}, NodeId{8}}) {
    const PlacementNode n{.id = id, .rect = {0, 0, 10, 10}};
    nodes.push_back(n);
    PlacementNode moved = n;
    moved.rect.width = 11;
    nodes.push_back(moved);
    PlacementNode forbidden = n;
    forbidden.forbid_keep = 1;
    nodes.push_back(forbidden);
    PlacementNode shown = n;
    shown.visual = std::pair{2u, 0ull};
    nodes.push_back(shown);
    PlacementNode other = n;
    other.visual = std::pair{3u, 0ull};
    nodes.push_back(other);
    PlacementNode text = n;
    text.has_text = true;
    nodes.push_back(text);
  }
  const std::vector<MovingEntry> moving{{1, {}}};
  const std::vector<NodeId> commit_ids{kBeside};
  const auto same_text = [](NodeId) { return true; };
  const auto other_text = [](NodeId) { return false; };
  const PlacementContext contexts[] = {
      {.scene = s},
      {.scene = s, .text_unchanged = same_text},
      {.scene = s, .text_unchanged = other_text},
      {.scene = s, .moving = moving, .text_unchanged = same_text},
      {.scene = s, .commit_ids = commit_ids},
  };
  for (std::size_t c = 0; c < std::size(contexts); ++c) {
    for (const bool check_motion : {false, true}) {
      const PlacementScan scan(contexts[c], check_motion);
      for (const PlacementNode& o : nodes)
        for (const PlacementNode& n : nodes)
          ASSERT_EQ(same_placement(scan, o, n), by_each_rule(contexts[c], o, n, check_motion))
              << "context " << c << ", motion checked " << check_motion << ", ids " << o.id << "/" << n.id;
    }
  }
  // The filter neither lets the running node through nor refuses its neighbour.
  const PlacementScan checked(contexts[0], true);
  EXPECT_FALSE(same_placement(checked, nodes[12], nodes[12]));
  EXPECT_TRUE(same_placement(checked, nodes[18], nodes[18]));
}

// Asked with a guess of the new node's scene slot, the test answers as without one for
// every guess: the right slot, another node's, a slot freed since, one taken over by
// another id, one past the end. A kept pair leaves the guess after the node's slot.
TEST(PlacementScan, AGuessedSlotNeverChangesTheAnswer) {
  Scene s;
  SceneNodeSpec spec;
  spec.rect = {0, 0, 10, 10};
  spec.presence.exit.opacity = 0;
  spec.presence.exit_duration = 0.3f;
  for (const NodeId id : {NodeId{1}, NodeId{2}, NodeId{3}, NodeId{6}, NodeId{7}}) s.insert(id, spec, false, 0);
  s.begin_exit(2);
  s.spring1(3, prop::Opacity, ValueKind::Fraction, 0.0f, 0.3f, 0.0f);
  s.remove(*s.slot_of(7));  // its slot is free, still naming it
  s.remove(*s.slot_of(6));
  s.insert(9, spec, false, 0);  // takes the slot 6 had
  ASSERT_FALSE(s.slot_of(7));
  ASSERT_FALSE(s.slot_of(6));

  std::vector<PlacementNode> nodes;
  for (const NodeId id : {NodeId{1}, NodeId{2}, NodeId{3}, NodeId{6}, NodeId{7}, NodeId{9}}) {
    const PlacementNode n{.id = id, .rect = {0, 0, 10, 10}};
    nodes.push_back(n);
    PlacementNode moved = n;
    moved.rect.x = 1;
    nodes.push_back(moved);
  }
  const PlacementContext cx{.scene = s};
  const PlacementScan scan(cx, true);
  int kept = 0;
  for (const PlacementNode& o : nodes) {
    for (const PlacementNode& n : nodes) {
      const bool want = same_placement(scan, o, n);
      kept += want ? 1 : 0;
      for (std::uint32_t guess = 0; guess < 8; ++guess) {
        std::uint32_t next = guess;
        ASSERT_EQ(same_placement(scan, o, n, next), want) << "ids " << o.id << "/" << n.id << ", guess " << guess;
        if (want) {
          EXPECT_EQ(next, *s.slot_of(n.id) + 1) << "ids " << o.id << "/" << n.id << ", guess " << guess;
        }
      }
    }
  }
  EXPECT_EQ(kept, 4);  // nodes 1 and 9, each with itself moved or not alike
}

TEST(NodeInMotion, TracksThenLoops) {
  Store store;
  Loops loops;
  // The properties a layer above keys in the store and counts as moving its nodes.
  const PropId element[] = {70, 80};
  EXPECT_FALSE(node_in_motion(store, loops, false, 1, element));
  loops.emplace(1, looping::Loop::create({curve::Spin{}, 1.0, 0.0}, 0.0));
  loops.at(1).intensity().goals[0] = 1.0f;
  EXPECT_TRUE(node_in_motion(store, loops, false, 1, element));
  EXPECT_FALSE(node_in_motion(store, loops, true, 1, element));  // a loop alone never counts under reduced motion
  // One running track per node: layout, presence and transforms count, and the
  // caller's properties; other properties do not.
  struct Case {
    PropId prop;
    bool moving;
  };
  const Case cases[] = {{prop::Frame, true},  {prop::Travel, true},   {prop::Presence, true},
                        {prop::Offset, true}, {prop::Scale, true},    {prop::Rotation, true},
                        {70, true},           {80, true},             {71, false},
                        {90, false},          {prop::Opacity, false}, {prop::Blur, false}};
  NodeId id = 10;
  for (const Case& c : cases) {
    const auto h = store.jump1(id, c.prop, ValueKind::Length, 0.0f);
    Transition tr = Transition::of(MotionSpec::spring(0.3f, 0));
    const float one[1] = {1};
    store.animate(h.track, one, tr);
    EXPECT_EQ(node_in_motion(store, loops, true, id, element), c.moving) << c.prop;
    ++id;
  }
}

}  // namespace
}  // namespace kelp_motion::scene
