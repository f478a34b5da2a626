// The scene half of the apply, through the real apply on virtual time: a small
// column is committed, then committed again with one row removed, one moved
// and one added, and the scene is stepped frame by frame.
#include "kelp/commit/apply/motion/scene_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/apply/motion/testing/motion_window.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Entering;
using kelp_motion::Leaving;
using kelp_motion::Present;
namespace prop = kelp_motion::prop;

constexpr double kSceneFrame = 1.0 / 60.0;
constexpr double kStart = 1.0;  // store time of the second commit

FlatNode node(NodeId id, std::optional<std::uint32_t> parent, float y) {
  FlatNode n;
  n.id = id;
  n.parent = parent;
  n.key_path = "app/" + std::to_string(id);
  n.frame = {0, y, 100, 20};
  n.spring_duration = 0.4f;
  n.spring_bounce = 0.2f;
  return n;
}

// Rows by id, top to bottom, under root 1.
FlatList scene_column(std::initializer_list<NodeId> rows) {
  FlatList list{node(1, std::nullopt, 0)};
  list[0].frame.height = 200;
  float y = 0;
  for (const NodeId id : rows) {
    list.push_back(node(id, 0, y));
    y += 20;
  }
  return list;
}

class SceneMotionTest : public testing::MotionWindow {
 protected:
  // Steps the scene one frame at a time up to store time t.
  void run_to(double t) {
    while (scene().store.time() + kSceneFrame <= t + 1e-9) {
      scene().store.set_time(scene().store.time() + kSceneFrame);
      scene().frame();
    }
  }
  std::int32_t state_of(NodeId id) { return scene().presence_state(id).first; }
  float presence(NodeId id) { return scene().store.value1(id, prop::Presence).value_or(-1); }
  // Where the node's frame shows its top: its frame track, else (at rest) its layout.
  float top(NodeId id) { return scene().rect(id, prop::Frame)->y; }
  std::vector<NodeId> ids() {
    std::vector<NodeId> out;
    for (const FlatNode& n : retained.list) out.push_back(n.id);
    return out;
  }
  void first_commit() {
    commit(scene_column({2, 3, 4}));
    scene().store.set_time(kStart);
    scene().frame();
  }
};

TEST_F(SceneMotionTest, TheFirstCommitPlacesEveryNodeWithoutMotion) {
  first_commit();
  for (const NodeId id : {1u, 2u, 3u, 4u}) {
    EXPECT_EQ(state_of(id), Present) << id;
    EXPECT_FALSE(scene().store.has_motion(id)) << id;
  }
  EXPECT_EQ(scene().node(*scene().slot_of(4)).layout, (kelp_motion::Rect{0, 40, 100, 20}));
}

TEST_F(SceneMotionTest, AnAddedNodeEntersAMovedOneTravelsAndARemovedOneLeavesThenGoes) {
  first_commit();
  // Row 3 leaves, row 4 moves up into its place, row 5 arrives below it.
  commit(scene_column({2, 4, 5}));
  EXPECT_EQ(state_of(5), Entering);
  EXPECT_EQ(state_of(3), Leaving);
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5, 3}));  // the ghost is drawn after the real nodes
  EXPECT_EQ(retained.list.back().parent, std::optional<std::uint32_t>(0));

  // Worked from the default entry (0.3 s, bounce 0, from 0 to 1), the
  // node's own spring (0.4 s, bounce 0.2, y from 40 to 20) and the exit
  // (0.24 s, bounce 0, from 1 to 0).
  for (const double t : {5 * kSceneFrame, 12 * kSceneFrame}) {
    run_to(kStart + t);
    const auto ft = static_cast<float>(t);
    EXPECT_NEAR(presence(5), kelp_motion::spring::solve(0.3f, 0.0f, 0.0f, 0.0f, 1.0f, ft).value, 1e-4) << t;
    EXPECT_NEAR(top(4), kelp_motion::spring::solve(0.4f, 0.2f, 40.0f, 0.0f, 20.0f, ft).value, 1e-3) << t;
    EXPECT_NEAR(presence(3), kelp_motion::spring::solve(0.24f, 0.0f, 1.0f, 0.0f, 0.0f, ft).value, 1e-4) << t;
  }
  // Still leaving at 0.2 s; gone from the scene once its exit ends.
  EXPECT_EQ(state_of(3), Leaving);
  run_to(kStart + 2.0);
  EXPECT_EQ(state_of(5), Present);
  EXPECT_EQ(state_of(3), -1);
  EXPECT_FLOAT_EQ(top(4), 20.0f);

  // The next commit lets the ghost go.
  commit(scene_column({2, 4, 5}));
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5}));
}

// Frame by frame on virtual time, the drawn rectangles and opacities: row 5
// is inserted (default entry: opacity 0 to 1 on a 0.3 s spring, bounce 0),
// row 4 moves up from y 40 to 20 (its own 0.4 s spring, bounce 0.2) and row 3
// is removed (exit: opacity 1 to 0 on a 0.24 s spring) and stays where it was.
TEST_F(SceneMotionTest, DrawnRectanglesAndOpacitiesFollowTheCurvesFrameByFrame) {
  first_commit();
  commit(scene_column({2, 4, 5}));
  const float snap = 0.5f / scene().store.scale() + 1e-3f;
  for (const int frame : {1, 3, 6, 9, 14, 20, 30}) {
    run_to(kStart + frame * kSceneFrame);
    const auto t = static_cast<float>(frame * kSceneFrame);
    const auto moved = *scene().resolved(4);
    const auto added = *scene().resolved(5);
    EXPECT_NEAR(moved.rect[1], kelp_motion::spring::solve(0.4f, 0.2f, 40.0f, 0.0f, 20.0f, t).value, snap) << frame;
    EXPECT_EQ(moved.opacity, 1.0f) << frame;
    EXPECT_EQ(added.rect, (std::array<float, 4>{0, 40, 100, 20})) << frame;
    EXPECT_NEAR(added.opacity, kelp_motion::spring::solve(0.3f, 0.0f, 0.0f, 0.0f, 1.0f, t).value, 1e-4) << frame;
    // The exit ends once the ghost's opacity drops below 1/255 (between
    // frames 14 and 20); the scene then lets it go.
    if (frame > 14) {
      EXPECT_EQ(state_of(3), -1) << frame;
      continue;
    }
    const auto gone = *scene().resolved(3);
    EXPECT_EQ(gone.rect, (std::array<float, 4>{0, 20, 100, 20})) << frame;
    EXPECT_NEAR(gone.opacity, kelp_motion::spring::solve(0.24f, 0.0f, 1.0f, 0.0f, 0.0f, t).value, 1e-4) << frame;
  }
}

TEST_F(SceneMotionTest, AGhostLivesOnWhileItsExitRunsAndItsChildrenLeaveInsideIt) {
  first_commit();
  FlatList with_child = scene_column({2, 3, 4});
  with_child.insert(with_child.begin() + 3, node(6, 2, 0));  // child of row 3
  commit(std::move(with_child));
  run_to(kStart + 1.0);
  EXPECT_EQ(state_of(6), Present);
  commit(scene_column({2, 4}));
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 3, 6}));
  EXPECT_EQ(retained.list[4].parent, std::optional<std::uint32_t>(3));  // under its parent's ghost
  EXPECT_EQ(state_of(3), Leaving);
  EXPECT_EQ(state_of(6), Present);  // leaves with its parent, no exit of its own
  // A commit while the exit runs keeps the ghost.
  run_to(kStart + 1.0 + 0.1);
  commit(scene_column({2, 4}));
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 3, 6}));
  EXPECT_EQ(state_of(3), Leaving);
}

// The ghosts sit after the nodes the tree produced; the next commit may match
// only those by position, so a row added back never takes over a leaving one.
TEST_F(SceneMotionTest, TheNextCommitMatchesByPositionOnlyTheNodesTheTreeProduced) {
  first_commit();
  EXPECT_EQ(retained.memo_table->position_limit, 4u);
  commit(scene_column({2, 4, 5}));
  ASSERT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5, 3}));
  EXPECT_EQ(retained.memo_table->position_limit, 4u);
  commit(scene_column({2, 4}));
  ASSERT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5, 3}));
  EXPECT_EQ(retained.memo_table->position_limit, 3u);
}

// An entry delay holds the entry back; a parent's exit look for departing
// children replaces the child's own exit.
TEST_F(SceneMotionTest, EntryDelayAndAParentsExitLookShapeTheCurves) {
  first_commit();
  FlatList next = scene_column({2, 4, 5});
  paint_mut(next[3]).decoration.make_mut().entry_delay = 0.1f;
  kelp_motion::PresenceSpec look;
  look.exit_duration = 0.5f;
  look.exit.opacity = 0.0f;
  paint_mut(next[0]).decoration.make_mut().child_exit = look;
  commit(std::move(next));
  for (const int frame : {3, 6, 12, 18, 24}) {
    run_to(kStart + frame * kSceneFrame);
    const auto t = static_cast<float>(frame * kSceneFrame);
    const float entry = t <= 0.1f ? 0.0f : kelp_motion::spring::solve(0.3f, 0.0f, 0.0f, 0.0f, 1.0f, t - 0.1f).value;
    EXPECT_NEAR(presence(5), entry, 1e-4) << frame;
    EXPECT_NEAR(presence(3), kelp_motion::spring::solve(0.5f, 0.0f, 1.0f, 0.0f, 0.0f, t).value, 1e-4) << frame;
  }
}

TEST_F(SceneMotionTest, AnInstantCommitLandsAtOnceAndRemovesWithoutExit) {
  first_commit();
  runtime::Tx tx;
  tx.instant();
  commit(scene_column({2, 4, 5}), tx);
  EXPECT_EQ(state_of(5), Present);
  EXPECT_EQ(presence(5), -1);  // no entry motion at all
  // The jump shows at the next step, with no time passed.
  scene().frame();
  EXPECT_FLOAT_EQ(top(4), 20.0f);
  EXPECT_FALSE(scene().store.is_running(4, prop::Frame));
  EXPECT_EQ(state_of(3), -1);
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5, 3}));  // drawn for this commit only
  commit(scene_column({2, 4, 5}));
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 5}));
}

TEST_F(SceneMotionTest, ARemovedNodeTheLastPaintDidNotShowGoesAtOnce) {
  first_commit();
  state.last_paint = {.valid = true, .visible = {1, 1, 0, 1}};
  commit(scene_column({2, 4}));
  EXPECT_EQ(state_of(3), -1);
}

TEST_F(SceneMotionTest, AQuietParentOrAQuietNodeEntersWithoutMotion) {
  first_commit();
  FlatList list = scene_column({2, 3, 4});
  list[1].instant = true;  // row 2's children change at once
  list.insert(list.begin() + 2, node(7, 1, 0));
  list.push_back(node(8, 0, 60));
  list.back().quiet_entry = true;
  list.push_back(node(9, 0, 80));
  commit(std::move(list));
  EXPECT_EQ(state_of(7), Present);
  EXPECT_EQ(state_of(8), Present);
  EXPECT_EQ(state_of(9), Entering);
}


TEST_F(SceneMotionTest, AGhostFieldIsWipedOnItsOwnCopyOnly) {
  FlatList list = scene_column({2, 3});
  el::EditField field;
  field.state = el::EditState::from_text("hunter2");
  field.state.secure = 1;
  field.state.revealed = 1;
  list[2].edit = el::Rc<el::EditField>::make(std::move(field));
  const el::Rc<el::EditField> elsewhere = list[2].edit;  // the same state, still shown by another holder
  commit(std::move(list));
  scene().store.set_time(kStart);
  commit(scene_column({2}));
  ASSERT_EQ(ids(), (std::vector<NodeId>{1, 2, 3}));
  const el::EditState& ghost = retained.list[2].edit->state;
  EXPECT_EQ(ghost.text, "");
  EXPECT_EQ(ghost.revealed, 0);
  EXPECT_EQ(elsewhere->state.text, "hunter2");
}

TEST_F(SceneMotionTest, AShownSecretIsMaskedInItsGhostAndNowhereElse) {
  FlatList list = scene_column({2, 3});
  el::TextBody body("hunter2");
  body.secure = 1;
  body.revealed = 1;
  list[2].text = el::Rc<el::TextBody>::make(std::move(body));
  const el::Rc<el::TextBody> elsewhere = list[2].text;
  commit(std::move(list));
  scene().store.set_time(kStart);
  commit(scene_column({2}));
  ASSERT_EQ(ids(), (std::vector<NodeId>{1, 2, 3}));
  EXPECT_EQ(retained.list[2].text->text, el::kSecureMask);
  EXPECT_EQ(retained.list[2].text->revealed, 0);
  EXPECT_EQ(elsewhere->text, "hunter2");
}

FlatList with_matched(std::initializer_list<NodeId> rows, std::initializer_list<std::pair<NodeId, const char*>> ids,
                      el::Color fill = {}) {
  FlatList list = scene_column(rows);
  for (const auto& [id, text] : ids)
    for (FlatNode& n : list)
      if (n.id == id) {
        visual_mut(n).matched_id = el::Rc<std::string>::make(text);
        paint_mut(n).background = fill;
      }
  return list;
}

// Row 3 carries "card" and leaves; row 7 arrives lower down with the same id:
// it flies from row 3's place (y 20) to its own (y 40) on the default 0.4 s
// spring, its fill starting from row 3's.
TEST_F(SceneMotionTest, AnElementWithTheMatchedIdOfOneThatLeftFliesFromItsPlace) {
  const el::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  commit(with_matched({2, 3, 4}, {{3, "card"}}, red));
  scene().store.set_time(kStart);
  scene().frame();
  commit(with_matched({2, 4, 7}, {{7, "card"}}, blue));
  // Row 7 takes row 3's place on screen: no entry of its own, and row 3
  // hands over instead of leaving.
  EXPECT_EQ(state_of(7), Present);
  EXPECT_EQ(state_of(3), -1);
  EXPECT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 7}));
  EXPECT_TRUE(scene().store.is_running(7, el::prop_id(el::MotionProp::fill)));
  const float snap = 0.5f / scene().store.scale() + 1e-3f;
  for (const int frame : {1, 6, 12}) {
    run_to(kStart + frame * kSceneFrame);
    const auto t = static_cast<float>(frame * kSceneFrame);
    EXPECT_NEAR(scene().resolved(7)->rect[1], kelp_motion::spring::solve(0.4f, 0.0f, 20.0f, 0.0f, 40.0f, t).value,
                snap)
        << frame;
  }
  const auto& settle = steps.flight_state().settle;
  ASSERT_EQ(settle.size(), 1u);
  EXPECT_EQ(settle[0].id, 7u);
  // Its target moves while it flies: the flight is retargeted, not ended.
  commit(with_matched({2, 4, 8, 7}, {{7, "card"}}, blue));
  ASSERT_EQ(settle.size(), 1u);
  EXPECT_EQ(settle[0].frame.y, 60.0f);
  run_to(kStart + 12 * kSceneFrame + 2 * kSceneFrame);
  EXPECT_GT(scene().resolved(7)->rect[1], kelp_motion::spring::solve(0.4f, 0.0f, 20.0f, 0.0f, 40.0f, 0.2f).value);
  // Landed, it keeps its entry, which follows its place.
  run_to(kStart + 3.0);
  commit(with_matched({2, 4, 7}, {{7, "card"}}, blue));
  ASSERT_EQ(settle.size(), 1u);
  EXPECT_EQ(settle[0].frame.y, 40.0f);
}

// Row 7 takes over row 3's place with its matched id, so its flight has landed
// at once; when the row then moves, the flight ends there instead of being
// retargeted, and the apply notes that an entry left the settle list.
TEST_F(SceneMotionTest, ALandedFlightWhoseTargetMovesLeavesTheSettleList) {
  commit(with_matched({2, 3, 4}, {{3, "card"}}));
  scene().store.set_time(kStart);
  scene().frame();
  commit(with_matched({2, 7, 4}, {{7, "card"}}));
  const FlightState& flights = steps.flight_state();
  ASSERT_EQ(flights.settle.size(), 1u);
  EXPECT_FALSE(flights.settle_left);
  commit(with_matched({2, 4, 7}, {{7, "card"}}));
  EXPECT_TRUE(flights.settle.empty());
  EXPECT_TRUE(flights.settle_left);
  // It moves to its new place as any node does, from where it landed.
  EXPECT_EQ(top(7), 20.0f);
  run_to(kStart + 6 * kSceneFrame);
  EXPECT_NEAR(top(7), kelp_motion::spring::solve(0.4f, 0.2f, 20.0f, 0.0f, 40.0f, static_cast<float>(6 * kSceneFrame)).value,
              1e-3);
  commit(with_matched({2, 4, 7}, {{7, "card"}}));
  EXPECT_FALSE(flights.settle_left);
}

// Two boxes A (5) and B (6); the card leaves A and a card with its matched
// id arrives in B.
FlatList boxes(NodeId card, bool in_b) {
  FlatList list{node(1, std::nullopt, 0), node(5, 0, 0)};
  list[0].frame.height = 200;
  list[1].frame.height = 100;
  if (!in_b) list.push_back(node(card, 1, 20));
  list.push_back(node(6, 0, 100));
  list.back().frame.height = 100;
  if (in_b) list.push_back(node(card, 2, 40));
  visual_mut(list.back().id == card ? list.back() : list[2]).matched_id = el::Rc<std::string>::make("card");
  return list;
}

// The last paint showed the old card displaced with its box (scrolled) and
// pushed down by rows growing above it; the new card's flight starts where the
// old one was seen: its start moves by the old box's displacement less the new
// box's, plus the push.
TEST_F(SceneMotionTest, AFlightStartsWhereTheLastPaintShowedTheOldElement) {
  struct Case {
    const char* name;
    bool current;
    std::array<float, 2> a, b;  // displacements of boxes A and B
    float pushed;               // the old card's vertical shift
    std::array<float, 2> correction;
  };
  const std::vector<Case> cases{
      {"records of an older list", false, {-10, -30}, {0, 0}, 6, {0, 0}},
      {"box A scrolled", true, {-10, -30}, {0, 0}, 0, {-10, -30}},
      {"both boxes scrolled alike", true, {0, -30}, {0, -30}, 0, {0, 0}},
      {"rows grown above the old card", true, {0, 0}, {0, 0}, 6, {0, 6}},
  };
  // Where the card is drawn one frame into each flight.
  const auto first_frame = [&](const Case* c) {
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    steps = SceneMotion{};
    commit(boxes(3, false));
    scene().store.set_time(kStart);
    scene().frame();
    if (c) {
      FlightState& f = steps.flight_state();
      f.painted_current = c->current;
      f.painted.assign(4, {});
      f.painted_shift.assign(4, 0.0f);
      f.painted[1].displacement = c->a;
      f.painted[3].displacement = c->b;
      f.painted_shift[2] = c->pushed;
    }
    commit(boxes(7, true));
    run_to(kStart + 6 * kSceneFrame);
    const auto r = scene().resolved(7);
    return std::array<float, 2>{r->rect[0], r->rect[1]};
  };
  const std::array<float, 2> plain = first_frame(nullptr);
  // The start's share left after six frames of the 0.4 s flight spring.
  const float left = kelp_motion::spring::solve(0.4f, 0.0f, 1.0f, 0.0f, 0.0f, static_cast<float>(6 * kSceneFrame)).value;
  const float snap = 1.0f / scene().store.scale() + 2e-3f;
  for (const Case& c : cases) {
    const std::array<float, 2> got = first_frame(&c);
    EXPECT_EQ(steps.flight_state().painted_current, false) << c.name << ": the apply used the records up";
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(got[k] - plain[k], c.correction[k] * left, snap) << c.name << " axis " << k;
  }
}

TEST_F(SceneMotionTest, NoFlightWithoutADepartedCarrierOrOnAQuietCommit) {
  struct Case {
    const char* name;
    FlatList second;
    bool instant;
  };
  const std::vector<Case> cases{
      {"the carrier keeps its id", with_matched({2, 3, 4}, {{3, "card"}}), false},
      {"the old carrier is still in the tree", with_matched({2, 3, 4, 7}, {{7, "card"}}), false},
      {"an instant commit", with_matched({2, 4, 7}, {{7, "card"}}), true},
  };
  for (const Case& c : cases) {
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    steps = SceneMotion{};
    commit(with_matched({2, 3, 4}, {{3, "card"}}));
    scene().store.set_time(kStart);
    scene().frame();
    runtime::Tx tx;
    if (c.instant) tx.instant();
    commit(c.second, tx);
    EXPECT_TRUE(steps.flight_state().settle.empty()) << c.name;
    if (!c.instant && scene().slot_of(7)) {
      EXPECT_EQ(state_of(7), Entering) << c.name << ": an entry of its own";
    }
  }
}

TEST_F(SceneMotionTest, TwoCarriersOfOneIdMatchTheLaterAndAreReported) {
  steps.flight_state().warnings.emplace();
  commit(with_matched({2, 3, 4}, {{3, "card"}}));
  scene().store.set_time(kStart);
  commit(with_matched({2, 4, 7, 8}, {{7, "card"}, {8, "card"}}));
  EXPECT_EQ(*steps.flight_state().warnings,
            std::vector<std::string>{
                "duplicate matched id \"card\": the last element in tree order is matched; give each element its own id"});
  const auto& matched = steps.flight_state().matched;
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(*matched[0].first, "card");
  EXPECT_EQ(matched[0].second, 8u);
  EXPECT_EQ(state_of(8), Present);
  EXPECT_EQ(state_of(7), Entering);
}

TEST_F(SceneMotionTest, LoopClocksRunOnlyWithRatesAndAGhostKeepsItsParentsRate) {
  first_commit();
  EXPECT_FALSE(scene().store.any_node_clock());  // every rate 1: no clock pass
  FlatList fast = scene_column({2, 3, 4});
  fast[0].loop_rate = 2;  // the root runs its subtree's loops twice as fast
  fast[2].loop_rate = 0.5f;
  commit(std::move(fast));
  EXPECT_EQ(scene().store.clock_rate(2), 2.0f);
  EXPECT_EQ(scene().store.clock_rate(3), 1.0f);
  FlatList without_3 = scene_column({2, 4});
  without_3[0].loop_rate = 2;
  commit(std::move(without_3));
  ASSERT_EQ(ids(), (std::vector<NodeId>{1, 2, 4, 3}));
  EXPECT_EQ(scene().store.clock_rate(3), 2.0f);  // the ghost's own rate counts as 1
}

struct IdRow {
  NodeId id;
  float opacity = 1.0f;
  bool cache_root = false;
};

// The id map an apply leaves gives every installed node its own index and holds nothing
// else, whether the apply kept the old map (the ids stayed where they were) or built it
// again.

// A root (id 1) over one row per entry, stacked 20 points apart from `top`.
FlatList id_rows(const std::vector<IdRow>& of, float top) {
  FlatList nodes(of.size() + 1);
  nodes[0].id = 1;
  nodes[0].key_path = "app";
  nodes[0].frame = {0, 0, 200, 400};
  for (std::size_t i = 0; i < of.size(); ++i) {
    FlatNode& n = nodes[i + 1];
    n.id = of[i].id;
    n.parent = 0;
    n.key_path = "app/" + std::to_string(of[i].id);
    n.frame = {0, top + 20.0f * static_cast<float>(i), 100, 20};
    if (of[i].opacity != 1.0f) paint_mut(n).opacity = of[i].opacity;
    if (of[i].cache_root) paint_mut(n).decoration.make_mut().cache_root = true;
  }
  return nodes;
}

// The map as a fresh build over the list would make it: each node's index, nothing more.
::testing::AssertionResult maps_each_node(const IdMap& map, const FlatList& list) {
  if (map.size() != list.size())
    return ::testing::AssertionFailure() << map.size() << " entries for " << list.size() << " nodes";
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const auto at = map.find(list[i].id);
    if (at == map.end()) return ::testing::AssertionFailure() << "id " << list[i].id << " missing";
    if (at->second != i) return ::testing::AssertionFailure() << "id " << list[i].id << " maps to " << at->second;
  }
  return ::testing::AssertionSuccess();
}

class InstalledIds : public testing::MotionWindow {};

TEST_F(InstalledIds, TheMapGivesEveryInstalledNodeItsIndex) {
  struct Step {
    const char* name;
    std::vector<IdRow> rows;
    float top = 0;
    int frames = 1;  // scene frames after the commit
  };
  const Step steps[] = {
      {"first", {{2}, {3}, {4}}},
      {"the same list again", {{2}, {3}, {4}}},
      {"moved: travel starts", {{2}, {3}, {4}}, 30},
      {"moved again in flight", {{2}, {3}, {4}}, 60},
      {"an opacity change", {{2}, {3, 0.5f}, {4}}, 60},
      {"a cached layer", {{2}, {3, 0.5f, true}, {4}}, 60},
      {"added at the end", {{2}, {3}, {4}, {5}}, 60},
      {"removed: a ghost follows the list", {{2}, {4}, {5}}, 60},
      {"the ghost still leaving, the same ids", {{2}, {4}, {5}}, 60},
      {"the ghost gone", {{2}, {4}, {5}}, 60, 120},
      {"two swapped", {{4}, {2}, {5}}, 60},
      {"one replaced, as many nodes", {{4}, {6}, {5}}, 60},
      {"the same ids once more", {{4}, {6}, {5}}, 60},
  };
  for (const Step& s : steps) {
    commit(id_rows(s.rows, s.top));
    EXPECT_TRUE(maps_each_node(retained.id_map, retained.list)) << s.name;
    frames(s.frames);
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
