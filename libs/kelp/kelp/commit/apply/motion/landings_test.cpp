// Text landings and the landing hold through the real apply on virtual time:
// a queued landing flies its destination in from where the text stood, and a
// held node's content starts where it was seen and moves home.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>

#include "kelp/commit/apply/motion/testing/motion_window.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp_motion/spring.h"

namespace kelp::commit::apply::motion {
namespace {

namespace prop = kelp_motion::prop;

constexpr double kFrame = 1.0 / 60.0;

FlatNode node(NodeId id, std::optional<std::uint32_t> parent, float x, float y, float width) {
  FlatNode n;
  n.id = id;
  n.parent = parent;
  n.key_path = id == 1 ? "app" : "app/" + std::to_string(id);
  n.key = std::to_string(id);
  n.frame = {x, y, width, 20};
  n.rect = {x, y, x + width, y + 20};
  n.spring_duration = 0.4f;
  return n;
}

// Rows by id under root 1, 20 points apart.
FlatList column(std::initializer_list<NodeId> rows) {
  FlatList list{node(1, std::nullopt, 0, 0, 200)};
  float y = 0;
  for (const NodeId id : rows) {
    list.push_back(node(id, 0, 0, y, 100));
    y += 20;
  }
  return list;
}

class Landings : public testing::MotionWindow {
 protected:
  FlightState& flights() { return steps.flight_state(); }
  std::array<float, 4> shown(NodeId id) { return scene().resolved(id)->rect; }
};

float spring_at(float from, float to, int frame) {
  return kelp_motion::spring::solve(0.4f, 0.0f, from, 0.0f, to, static_cast<float>(frame * kFrame)).value;
}

// The destination appears at the recorded origin and travels to its place on
// the default flight spring (0.4 s, bounce 0).
TEST_F(Landings, AQueuedTextLandsItsNewDestinationFromWhereTheTextStood) {
  commit(column({2, 3}));
  frames(1);
  queue_landing(flights(), "app/4", {60, 120});
  commit(column({2, 3, 4}));
  EXPECT_TRUE(flights().landing_queue.empty());
  ASSERT_EQ(flights().settle.size(), 1u);
  EXPECT_EQ(flights().settle[0].id, 4u);
  ASSERT_EQ(flights().landed.size(), 1u);
  EXPECT_EQ(flights().landed[0].node, 4u);
  int at = 0;
  for (const int f : {1, 6, 15}) {
    frames(f - at);
    at = f;
    const auto r = shown(4);
    EXPECT_NEAR(r[0], spring_at(60, 0, f), 0.5f) << f;
    EXPECT_NEAR(r[1], spring_at(120, 40, f), 0.5f) << f;
    EXPECT_EQ(scene().resolved(4)->opacity, 1.0f) << f;  // it lands instead of fading in
  }
}

// A handler's transaction asks for the landing: the commit it comes with lands it.
TEST_F(Landings, ALandingTheTransactionAsksForLandsWithItsCommit) {
  commit(column({2, 3}));
  frames(1);
  runtime::Tx tx;
  tx.landings.push_back({.key_path = "app/4", .point = {60, 120}});
  commit(column({2, 3, 4}), tx);
  EXPECT_TRUE(flights().landing_queue.empty());
  ASSERT_EQ(flights().landed.size(), 1u);
  EXPECT_EQ(flights().landed[0].node, 4u);
  frames(6);
  EXPECT_NEAR(shown(4)[0], spring_at(60, 0, 6), 0.5f);
  EXPECT_NEAR(shown(4)[1], spring_at(120, 40, 6), 0.5f);
}

// The transform of the nearest painted ancestor maps the window point into
// the destination's space, and the ancestor's displacement is taken off.
TEST_F(Landings, ThePaintedAncestorsTransformPlacesTheStart) {
  commit(column({2}));
  frames(1);
  flights().painted_ids = {1, 2};
  flights().painted = {{.origin = {10, 10}, .scale = 2, .translation = {5, 0}, .displacement = {1, 2}}, {}};
  queue_landing(flights(), "app/4", {50, 90});
  commit(column({2, 4}));
  frames(1);
  // (50 - 10) / 2 + 5 - 1 = 24; (90 - 10) / 2 + 0 - 2 = 38.
  EXPECT_NEAR(shown(4)[0], spring_at(24, 0, 1), 0.5f);
  EXPECT_NEAR(shown(4)[1], spring_at(38, 20, 1), 0.5f);
  EXPECT_EQ(flights().landed[0].start_offset, (std::array<float, 2>{1, 2}));
}

TEST_F(Landings, ALandingIsDroppedWithoutANewDestinationOrOnAQuietCommit) {
  struct Case {
    const char* name;
    std::string key;
    bool instant;
  };
  const std::vector<Case> cases{
      {"a destination that was already shown", "app/2", false},
      {"no such destination", "app/9", false},
      {"an instant commit", "app/4", true},
  };
  for (const Case& c : cases) {
    rt.motion = std::make_unique<kelp_motion::Scene>();
    retained = {};
    state = {};
    flights() = {};
    commit(column({2, 3}));
    frames(1);
    queue_landing(flights(), c.key, {60, 120});
    runtime::Tx tx;
    if (c.instant) tx.instant();
    commit(column({2, 3, 4}), tx);
    EXPECT_TRUE(flights().landing_queue.empty()) << c.name;
    EXPECT_TRUE(flights().settle.empty()) << c.name;
    EXPECT_TRUE(flights().landed.empty()) << c.name;
  }
}

// A held node lands its new layout at once; its content starts from where it
// was seen (its drift) and its offset moves home on the commit's spring.
TEST_F(Landings, AHeldNodesContentStartsWhereItWasSeen) {
  const auto held = [](float x, float width) {
    FlatList list = column({});
    list.push_back(node(2, 0, x, 0, width));
    paint_mut(list.back()).decoration.make_mut().landing_hold = true;
    return list;
  };
  commit(held(0, 100));
  frames(1);
  commit(held(40, 100));  // travels towards x 40
  frames(6);
  // The scene's frame: its track while one runs, else the frame it rests at.
  const auto frame_x = [&] {
    const std::optional<kelp_motion::Rect> r = scene().rect(2, prop::Frame);
    EXPECT_TRUE(r.has_value());
    return r ? r->x : std::numeric_limits<float>::quiet_NaN();
  };
  const float seen = frame_x();
  ASSERT_GT(seen, 0.0f);
  ASSERT_LT(seen, 40.0f);
  commit(held(40, 160));  // the width changes: held
  EXPECT_TRUE(state.held_ids.contains(2));
  int at = 0;
  for (const int f : {1, 6, 12}) {
    frames(f - at);
    at = f;
    const std::optional<std::array<float, 2>> offset = scene().value2(2, prop::Offset);
    ASSERT_TRUE(offset.has_value()) << f;
    EXPECT_NEAR((*offset)[0], spring_at(seen - 40, 0, f), 1e-3) << f;
    EXPECT_EQ((*offset)[1], 0.0f) << f;
    EXPECT_EQ(frame_x(), 40.0f) << f;  // the frame itself jumped
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
