// Press counting by element, time and distance, and what the tracker's
// resets do to the field steps still queued.
#include "kelp/window_state/press_tracker.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kelp::window_state {
namespace {

// One step of a press sequence, in the order PressTracker::press takes its arguments.
struct Press {
  const char* key;
  double t;
  Point p;
  bool extend = false;
};

// Each case feeds its presses to one new tracker and compares the whole list of returned counts,
// so a wrong count early in a sequence shows up as well as a wrong last one.
TEST(PressTracker, CountsRepeatsUpToThreeOnOneField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<int> counts;
  };
  // Each press is measured against the one just before it: in the too-late case 1.6 follows 1.51
  // by 0.09 s and counts 2, though it is 0.6 s after the first. The times 1.0 and 1.5 are exact in
  // binary, so their difference is exactly the 0.5 s limit.
  const std::vector<Case> cases = {
      {"double, triple, and a fourth stays three",
       {{"f", 1.0, {10, 10}}, {"f", 1.2, {13, 7}}, {"f", 1.4, {13, 7}}, {"f", 1.6, {13, 7}}},
       {1, 2, 3, 3}},
      {"the interval is inclusive", {{"f", 1.0, {0, 0}}, {"f", 1.5, {0, 0}}}, {1, 2}},
      {"too late starts anew", {{"f", 1.0, {0, 0}}, {"f", 1.51, {0, 0}}, {"f", 1.6, {0, 0}}}, {1, 1, 2}},
      {"the slop is inclusive on each axis", {{"f", 1.0, {0, 0}}, {"f", 1.1, {4.0f, -4.0f}}}, {1, 2}},
      {"beyond the slop starts anew", {{"f", 1.0, {0, 0}}, {"f", 1.1, {4.01f, 0}}}, {1, 1}},
      {"another field starts anew", {{"f", 1.0, {0, 0}}, {"g", 1.1, {0, 0}}}, {1, 1}},
      {"an extending press counts one and ends the sequence",
       {{"f", 1.0, {0, 0}}, {"f", 1.1, {0, 0}, true}, {"f", 1.2, {0, 0}}},
       {1, 1, 1}},
      {"a NaN time never repeats", {{"f", 1.0, {0, 0}}, {"f", nan, {0, 0}}}, {1, 1}},
  };
  for (const Case& c : cases) {
    PressTracker tracker;
    std::vector<int> got;
    for (const Press& p : c.presses) got.push_back(tracker.press(p.key, p.t, p.p, kDoublePressInterval, p.extend));
    EXPECT_EQ(got, c.counts) << c.name;
    // The target and the active flag follow the latest press whatever its count, an extending
    // press included.
    EXPECT_EQ(tracker.target, std::optional<std::string>(c.presses.back().key)) << c.name;
    EXPECT_TRUE(tracker.active) << c.name;
  }
}

TEST(PressTracker, ResetsEndQueuedDragsAndTakeServesTheFrontInOrder) {
  struct Case {
    const char* name;
    void (*act)(PressTracker&);
    bool last_kept, target_kept, active_kept;
  };
  // Only reset clears the active flag; cancelling the target or moving the focus leaves the press
  // held.
  const std::vector<Case> cases = {
      {"reset", [](PressTracker& t) { t.reset(); }, false, false, false},
      {"cancel target", [](PressTracker& t) { t.cancel_target(); }, true, false, true},
      {"focus stays on the field", [](PressTracker& t) { t.set_keys("f"); }, true, true, true},
      {"focus elsewhere", [](PressTracker& t) { t.set_keys("g"); }, false, false, true},
  };
  for (const Case& c : cases) {
    PressTracker t;
    t.press("f", 1.0, {0, 0}, kDoublePressInterval, false);
    // press itself queues nothing, so the steps are put in by hand.
    t.pending = {{.key = "f", .phase = EditPhase::press}, {.key = "f", .phase = EditPhase::drag}};
    c.act(t);
    EXPECT_EQ(t.last.has_value(), c.last_kept) << c.name;
    EXPECT_EQ(t.target.has_value(), c.target_kept) << c.name;
    EXPECT_EQ(t.active, c.active_kept) << c.name;
    EXPECT_FALSE(t.take("g").has_value()) << c.name;  // the front belongs to another field
    // The press step keeps its phase in every case, since only drags are ended.
    EXPECT_EQ(t.take("f").value().phase, EditPhase::press) << c.name;
    // The drag stays a drag exactly where the target was kept, which ties the two together.
    EXPECT_EQ(t.take("f").value().phase, c.target_kept ? EditPhase::drag : EditPhase::ended) << c.name;
    EXPECT_FALSE(t.take("f").has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::window_state
