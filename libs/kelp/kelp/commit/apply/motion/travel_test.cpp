// Which travel a node takes to its new frame, and the springs behind it.
#include "kelp/commit/apply/motion/travel.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::apply::motion {
using runtime::commit_driver::apply_window;
namespace {

using kelp_motion::MotionSpec;

// The defaulted equality compares the floats exactly, with no tolerance, so an expected value must
// be the very float the code computes.
struct Axis {
  std::uint32_t kind;
  float duration;
  float bounce;
  bool operator==(const Axis&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Axis& a) {
  return os << "{" << a.kind << ", " << a.duration << ", " << a.bounce << "}";
}
Axis axis(const kelp_motion::Transition& t) { return {t.spec.kind, t.spec.a, t.spec.b}; }

constexpr Axis kJump{MotionSpec::Jump, 0, 0};

// One row of the table: set changes the defaults the loop has prepared, and x and y are what
// travel_spec must then give. The lambdas capture nothing, which is what lets them convert to a
// plain function pointer.
struct Case {
  const char* name;
  void (*set)(FlatNode& row, FlatNode& parent, runtime::Tx& tx, MotionMode& mode, std::vector<std::uint8_t>& unseen,
              LandingHold& hold);
  Axis x, y;
};

void none(FlatNode&, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {}

// The starting point is a row that no jump rule stops, so it travels with its own 0.5 s spring;
// the default unseen list and hold mark no node. The row under test has index 1, its parent index
// 0.
TEST(TravelSpec, TheFirstRuleThatAppliesDecides) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  const Axis spring{MotionSpec::Spring, 0.5f, 0.1f};
  const Case cases[] = {
      {"the node's spring on both axes", none, spring, spring},
      {"quick: position at 0.78 of the length",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) { r.mark = 1; },
       {MotionSpec::Spring, 0.39f, 0.1f}, spring},
      {"the transaction's spring wins and is not shortened",
       [](FlatNode& r, FlatNode&, runtime::Tx& tx, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         // The mark alone would shorten a spring to 0.78 of its length, here 0.2 s to 0.156 s; the
         // expected 0.2 s shows that the transaction's spring escapes this.
         r.mark = 1;
         tx.motion = runtime::MotionOverride{.spring = runtime::SpringSpec{0.2f, 0.0f}};
       },
       {MotionSpec::Spring, 0.2f, 0}, {MotionSpec::Spring, 0.2f, 0}},
      {"the node's own travel springs",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         // x is expected to take the position spring and y the size spring, whose length of 1e-6 s
         // without bounce makes it a jump.
         visual_mut(r).travel_springs = el::TravelSprings{.position = {0.6f, 0.0f}, .size = {0.000001f, 0.0f}};
       },
       {MotionSpec::Spring, 0.6f, 0}, kJump},
      {"a spring of 1e-6 s and bounce 0 is a jump",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         r.spring_duration = 0.000001f;
         r.spring_bounce = 0;
       },
       kJump, kJump},
      {"unseen without a matched id jumps",
       [](FlatNode&, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>& u, LandingHold&) { u = {0, 1}; },
       kJump, kJump},
      {"unseen with a matched id travels",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>& u, LandingHold&) {
         // Marks go by index: 0 is the parent and 1 the row, so only the row is unseen.
         u = {0, 1};
         visual_mut(r).matched_id = el::Rc<std::string>::make("card");
       },
       spring, spring},
      {"held by the landing hold",
       [](FlatNode&, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold& h) {
         h.marks = {1, 1};
       },
       kJump, kJump},
      {"an instant commit",
       [](FlatNode&, FlatNode&, runtime::Tx&, MotionMode& m, std::vector<std::uint8_t>&, LandingHold&) {
         m.instant = true;
       },
       kJump, kJump},
      {"an instant node",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         r.instant = true;
       },
       kJump, kJump},
      {"a row of a following stack slides sideways and lands vertically",
       [](FlatNode&, FlatNode& p, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         // Set on the parent, not the row: travel_spec looks one level up, keeps the row's spring
         // on x and replaces y with a jump.
         visual_mut(p).follow = el::FollowSpec{};
       },
       spring, kJump},
      {"presence mode 1 moves with its container",
       [](FlatNode& r, FlatNode&, runtime::Tx&, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         r.presence_mode = PresenceMode::with_row;
       },
       kJump, kJump},
      {"no layout motion",
       [](FlatNode&, FlatNode&, runtime::Tx& tx, MotionMode&, std::vector<std::uint8_t>&, LandingHold&) {
         tx.no_layout_motion = true;
       },
       kJump, kJump},
  };
  for (const Case& c : cases) {
    FlatList nodes(2);
    nodes[0].id = 1;
    nodes[1].id = 2;
    nodes[1].parent = 0;
    nodes[1].spring_duration = 0.5f;
    nodes[1].spring_bounce = 0.1f;
    runtime::Tx tx;
    MotionMode mode;
    std::vector<std::uint8_t> unseen;
    LandingHold hold;
    // Must run before node_springs below, which works from the row and the transaction as the case
    // leaves them.
    c.set(nodes[1], nodes[0], tx, mode, unseen, hold);
    const FlatList old_nodes;
    const ApplyPlan plan{.old_nodes = old_nodes, .new_nodes = nodes, .tx = tx, .mode = mode, .hold = hold, .unseen = unseen};
    const ApplyWindow window = apply_window(rt_window.runtime());
    const PassContext cx{.window = window, .scene = *rt.motion, .plan = plan};
    const kelp_motion::TravelSpec spec = travel_spec(cx, 1, node_springs(nodes[1], tx));
    EXPECT_EQ(axis(spec.x), c.x) << c.name;
    EXPECT_EQ(axis(spec.y), c.y) << c.name;
  }
}

// EXPECT_DEATH runs its statement in a child process, so the same node can serve one check after
// another. The first two checks stop in node_springs, the last in commit_travel.
TEST(TravelSpecDeath, SpringsOutOfRangeStopTheProgram) {
  FlatNode n;
  runtime::Tx long_paint;
  long_paint.paint_spring = runtime::SpringSpec{30000.0f, 0.0f};
  EXPECT_DEATH(node_springs(n, long_paint), "spring duration must be positive seconds");
  runtime::Tx bouncy_paint;
  // The range is open, so a bounce of exactly 1 is already refused.
  bouncy_paint.paint_spring = runtime::SpringSpec{1.0f, 1.0f};
  EXPECT_DEATH(node_springs(n, bouncy_paint), "spring bounce must be in \\(-1, 1\\)");
  n.mark = 1;
  n.spring_duration = 20000.0f;  // shortened to 15600 s: still too long
  // Built by hand so that node_springs plays no part: the check reached is the one commit_travel
  // makes after shortening, 20000 * 0.78 = 15600.
  const NodeSprings springs{.motion = {20000.0f, 0}, .motion_spec = MotionSpec::spring(20000.0f, 0)};
  EXPECT_DEATH(commit_travel(n, springs), "spring duration must be positive seconds");
}

TEST(LandedFlights, OnlyATravelWithinAQuarterPixelAndSlowerThanThatPerFrameHasLanded) {
  struct Case {
    const char* name;
    float shift;     // where the travel starts, from the node's place
    float duration;  // of its spring
    bool landed;
    std::optional<float> landing;  // a landing's start offset beyond where the paint drew the node
  };
  // At scale 1 the limit is 0.25 for both distance and movement per frame. The start 0.2 away is
  // already within the distance, so only its speed can keep it from counting as landed.
  const Case cases[] = {
      {"a tenth of a point away on a slow spring", 0.1f, 20.0f, true},
      {"five points away", 5.0f, 20.0f, false},
      {"a fifth of a point away but fast", 0.2f, 0.02f, false},
      // After 1/240 s of a 20 s spring the landing still adds almost all of its 4 points.
      {"a tenth of a point away, its landing 4 points further", 0.1f, 20.0f, false, 4.0f},
      {"a tenth of a point away, its landing drawn where it started", 0.1f, 20.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    kelp_motion::Scene scene;
    scene.insert(1, {.rect = {0, 0, 100, 20}}, false, 0);
    scene.insert(2, {.rect = {0, 0, 100, 20}}, false, 0);  // in the list but not travelling
    kelp_motion::TravelSpec spec;
    spec.x = spec.y = kelp_motion::Transition::of(MotionSpec::spring_or_jump(c.duration, 0.0f));
    // Node 1 has its place at y 0 and starts the travel at y = shift, so shift is the distance it
    // has to cover.
    scene.travel_from(1, {0, c.shift, 100, 20}, spec);
    // The time has to move on before frame(), so that the spring is sampled shortly after its
    // start, when a fast one has picked up speed.
    scene.store.set_time(1.0 / 240.0);
    scene.frame();
    const std::vector<SettleEntry> settle{{1, {0, 0, 100, 20}}, {2, {0, 0, 100, 20}}};
    std::vector<runtime::motion::FlightRecord> landings;
    // This tests whether a value is present, not whether it is non-zero: a landing of 0.0 still
    // adds a record.
    if (c.landing) landings.push_back({.node = 1, .start_offset = {0, *c.landing}, .sampled = true});
    const auto landed = landed_flights(scene, settle, landings, 1.0f);
    EXPECT_EQ(landed.contains(1), c.landed) << c.name;
    // Being on the settle list is not enough: node 2 was never given a travel, so it has none that
    // could land.
    EXPECT_FALSE(landed.contains(2)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
