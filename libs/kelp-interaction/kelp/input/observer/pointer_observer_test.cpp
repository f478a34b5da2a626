/*
 * Drives the observer with literal positions and checks what can be taken after them. The table
 * test covers which moves are reported, the second covers duplicates and the effect of storing
 * settings, and the last feeds from another thread with no wake callback.
 */
#include "kelp/input/observer/pointer_observer.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelp::input {
namespace {

// The callback points back at this object, so it has to stay in place; the observer's mutex
// already rules out copying and moving it. A plain int is enough for the count because the tests
// that use it call update on their own thread.
struct Watched {
  int wakes = 0;
  PointerObserver observer{[this] { ++wakes; }};
};

constexpr ScreenRect kOverlay{0, 0, 100, 50};
const std::vector<ScreenRect> kMonitors{{0, 0, 1000, 800}, {1100, 0, 2100, 800}};  // a gap between them

TEST(PointerObserver, ReportsInsideTheFirstOutsideAndMonitorEntries) {
  struct Case {
    const char* name;
    bool observe;
    std::vector<ScreenPoint> moves;
    std::vector<std::optional<ScreenPoint>> taken;  // after each move
  } cases[] = {
      {"edges are half open", false, {{99, 49}, {100, 10}, {10, 50}}, {ScreenPoint{99, 49}, ScreenPoint{100, 10}, std::nullopt}},
      {"only the first position outside", false, {{10, 10}, {200, 10}, {300, 10}}, {ScreenPoint{10, 10}, ScreenPoint{200, 10}, std::nullopt}},
      {"monitor crossings while observing", true, {{500, 500}, {600, 500}, {1500, 500}, {1600, 500}, {500, 500}},
       {ScreenPoint{500, 500}, std::nullopt, ScreenPoint{1500, 500}, std::nullopt, ScreenPoint{500, 500}}},
      {"a gap keeps the monitor", true, {{500, 500}, {1050, 500}, {600, 500}}, {ScreenPoint{500, 500}, std::nullopt, std::nullopt}},
      {"crossings unobserved", false, {{500, 500}, {1500, 500}}, {std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    Watched w;
    w.observer.set(kOverlay, kMonitors, c.observe);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      // Taking after every move empties the slot, so a nullopt shows that this very move reported
      // nothing.
      w.observer.update(c.moves[i].first, c.moves[i].second);
      EXPECT_EQ(w.observer.take_moved(), c.taken[i]) << c.name << " move " << i;
    }
  }
}

TEST(PointerObserver, RepeatsAndSettings) {
  Watched w;
  EXPECT_TRUE(w.observer.changed(kOverlay, false));
  // The default bounds are all zero, and with half-open edges such a rectangle contains no point.
  w.observer.update(10, 10);
  EXPECT_EQ(w.observer.take_moved(), std::nullopt) << "before the first settings nothing is inside";
  w.observer.set(kOverlay, {}, false);
  EXPECT_FALSE(w.observer.changed(kOverlay, false)) << "the regions take no part";
  EXPECT_TRUE(w.observer.changed(kOverlay, true));
  w.observer.update(10, 10);
  w.observer.update(10, 10);
  EXPECT_EQ(w.wakes, 1) << "the same position twice wakes once";
  EXPECT_EQ(w.observer.take_moved(), (ScreenPoint{10, 10}));
  EXPECT_EQ(w.observer.take_moved(), std::nullopt);
  w.observer.set(kOverlay, {}, false);
  w.observer.update(10, 10);
  EXPECT_EQ(w.observer.take_moved(), std::nullopt) << "unchanged settings keep the last position";
  // Only the regions differ here, which changed() would not notice but set() does.
  w.observer.set(kOverlay, kMonitors, false);
  w.observer.update(10, 10);
  EXPECT_EQ(w.observer.take_moved(), (ScreenPoint{10, 10})) << "changed settings report it again";
}

TEST(PointerObserver, AFeedingThreadLeavesTheNewestPosition) {
  PointerObserver observer;
  observer.set({0, 0, 5000, 10}, {}, false);
  std::thread feeder([&] {
    for (std::int32_t x = 0; x < 5000; ++x) observer.update(x, 5);
  });
  // Joining first makes the result certain: each report overwrote the one before, leaving x =
  // 4999.
  feeder.join();
  EXPECT_EQ(observer.take_moved(), (ScreenPoint{4999, 5})) << "without a wake callback reports still arrive";
}

}  // namespace
}  // namespace kelp::input
