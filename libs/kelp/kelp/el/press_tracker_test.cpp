// Double presses by time and distance, and the third press starting anew.
#include "kelp/el/press_tracker.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelp::el {
namespace {

struct Press {
  double t;
  float x, y;
  bool starts;  // expected result
};

TEST(PressTracker, Sequences) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  // With the interval of 0.5 used below, the press at 1.2 completes a double press and clears the
  // memory, so 1.3 starts anew. In "too late" the press at 1.6 replaces the first one as the
  // remembered press, which lets 1.7 complete a pair.
  const std::vector<Case> cases = {
      {"double then fresh", {{1.0, 10, 10, true}, {1.2, 13, 7, false}, {1.3, 13, 7, true}}},
      {"interval is inclusive", {{1.0, 0, 0, true}, {1.5, 0, 0, false}}},
      {"too late", {{1.0, 0, 0, true}, {1.6, 0, 0, true}, {1.7, 0, 0, false}}},
      {"4.0 away counts", {{1.0, 0, 0, true}, {1.1, 4.0f, -4.0f, false}}},
      {"4.01 away does not", {{1.0, 0, 0, true}, {1.1, 4.01f, 0, true}, {1.2, 4.01f, 3.0f, false}}},
      {"NaN time", {{1.0, 0, 0, true}, {nan, 0, 0, true}}},
      {"first press", {{0.0, 0, 0, true}}},
  };
  for (const auto& c : cases) {
    // A new tracker for each case, so no remembered press carries over.
    PressTracker tracker;
    for (const Press& p : c.presses) {
      EXPECT_EQ(tracker.press(p.t, p.x, p.y, 0.5), p.starts) << c.name << " at " << p.t;
      EXPECT_EQ(tracker.double_press, !p.starts) << c.name;
      // The position is recorded whether or not the press completed a pair.
      EXPECT_EQ(tracker.x, p.x);
    }
  }
}

}  // namespace
}  // namespace kelp::el
