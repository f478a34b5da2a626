/*
 * Tests the interaction step and the cached telemetry answer without a runtime or real time. A
 * fixture supplies an empty window and a manual clock that moves only while the fake handler runs,
 * so measured durations are exact. What reaches the begin callback is collected and compared.
 */
#include "kelp/runtime/interaction/step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/testing/manual_clock.h"

namespace kelp::runtime::interaction {
namespace {

using runtime::testing::ManualClock;

struct Begun {
  std::string action;
  double ms;
};

// Member order matters: `scope_clock` refers to `clock`, so the clock must be built before it and
// destroyed after it.
struct Fixture {
  commit::FlatList nodes;
  std::optional<std::string> focused;
  names::NameInterner names;
  ManualClock clock;
  timing::ThreadClockScope scope_clock{clock};
  std::vector<Begun> begun;
  // With no nodes and a lookup that finds nothing, a press can still be labelled with its action.
  LabelScope scope() {
    return LabelScope{.nodes = nodes,
                      .focused_key = focused,
                      .window_width = 400,
                      .window_height = 300,
                      .find = [](std::string_view) { return std::nullopt; }};
  }
  bool step(EventKind kind, bool telemetry, bool handled, std::chrono::microseconds handler_time) {
    return interaction_step(kind, "app/button", scope(), names, telemetry,
                            [&] {
                              // Time passes inside the dispatch, between the step's two clock
                              // readings, so it counts as handler time.
                              clock.at += handler_time;
                              return handled;
                            },
                            [&](const InteractionLabel& l, timing::Instant, double ms) {
                              begun.push_back({std::string(l.action), ms});
                            });
  }
};

TEST(InteractionStep, HandledLabelledEventsOpenAnInteraction) {
  using std::chrono::microseconds;
  struct Case {
    std::string name;
    EventKind kind;
    bool telemetry, handled;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"handled press", EventKind::press, true, true, {"on_press"}},
      {"unhandled press opens nothing", EventKind::press, true, false, {}},
      {"layout change is dispatched without a label", EventKind::layout_change, true, true, {}},
      {"telemetry off only dispatches", EventKind::press, false, true, {}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the clock and the collected interactions apart.
    Fixture f;
    // The step must return the handler's own result, whether or not a label was made or telemetry
    // was on.
    EXPECT_EQ(f.step(c.kind, c.telemetry, c.handled, microseconds(1500)), c.handled) << c.name;
    std::vector<std::string> actions;
    for (const Begun& b : f.begun) {
      actions.push_back(b.action);
      // 1500 microseconds of handler time arrive as 1.5 milliseconds.
      EXPECT_DOUBLE_EQ(b.ms, 1.5) << c.name;
    }
    EXPECT_EQ(actions, c.want) << c.name;
  }
}

TEST(InteractionStep, TelemetryAnswerIsAskedOnce) {
  // The answer belongs to the whole process, so it is cleared first in case an earlier test left
  // one, and again at the end for later tests.
  reset_telemetry_answer();
  int asked = 0;
  auto ask_on = [&] {
    ++asked;
    return true;
  };
  EXPECT_TRUE(telemetry_on(ask_on));
  EXPECT_TRUE(telemetry_on(ask_on));
  EXPECT_TRUE(telemetry_on([] { return false; }));  // cached: not asked again
  EXPECT_EQ(asked, 1);
  reset_telemetry_answer();
  // With the cache empty and nobody to ask, the answer is off.
  EXPECT_FALSE(telemetry_on(nullptr));
  reset_telemetry_answer();
}

}  // namespace
}  // namespace kelp::runtime::interaction
