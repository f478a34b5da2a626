/*
 * Checks what a host is told between frames, with the runtime brought to a known idle state first.
 * Most tests stay on virtual time, where `clock` is set by hand and wake times follow from it; one
 * sets `start_instant` and so reads a manual clock instead. Expected wake times are exact because
 * each is a base time plus the requested delay, and the base is either the present clock or the
 * time a hold began.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/timing/host_glue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

#include "kelp/runtime/playground_live.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/testing/manual_clock.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using testing::ManualClock;

struct App {
  int ticks = 0;
};

// A settled runtime on virtual time at frame time 10.0, with no frame callback.
std::unique_ptr<Runtime> settled() {
  auto rt = std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(App{}),
                                      true, nullptr, 400.0f, 300.0f, 1.0f);
  // The first frame may leave work behind, so the flags that would make the runtime count as busy
  // are cleared below. The clock is set after the frame, which was itself run at time 0.
  rt->frame(0.0, 0.0);
  rt->clock = 10.0;
  rt->needs_commit = false;
  rt->animating = false;
  rt->frame_requests = 0;
  return rt;
}

App& app_of(Runtime& rt) { return rt.state_ref().as<App>(); }

// A playground that holds the requests it is handed until a commit applies them.
class HeldRequests : public PlaygroundLive {
 public:
  std::vector<PlaygroundRequest> held;
  int applied = 0;
  bool open() const override { return true; }
  bool tick(Runtime&, Tx&, double, std::vector<el::KeyEvent>&) override { return false; }
  void take_requests(std::vector<PlaygroundRequest> requests) override {
    std::ranges::move(requests, std::back_inserter(held));
  }
  // Stays true from the hand-over until `apply_requests` empties the list, so a request waiting
  // for its commit remains visible.
  bool has_requests() const override { return !held.empty(); }
  bool apply_requests(el::StateRef, double) override {
    ++applied;
    held.clear();
    return true;
  }
};

TEST(HostGlue, ACallbacksPlaygroundRequestReachesThePlaygroundAtOnceAndTheNextFrameAppliesIt) {
  auto rt = settled();
  auto owned = std::make_unique<HeldRequests>();
  // The runtime takes ownership on the next line; this reference stays valid because the object
  // itself does not move.
  HeldRequests& playground = *owned;
  rt->playground_live = std::move(owned);
  rt->tick = [](el::StateRef, Tx& tx, double) {
    tx.open_playground_at("button");
    return false;
  };
  // The callback changed nothing of its own, yet a frame is wanted.
  EXPECT_TRUE(tick(*rt));
  ASSERT_EQ(playground.held.size(), 1u);
  EXPECT_EQ(playground.held[0].kind, PlaygroundRequestKind::OpenAt);
  EXPECT_EQ(playground.held[0].entry, "button");
  // `tick` notes that the transaction holds a playground request before its effects are applied.
  // That is why it can return true although nothing is left in the pending transaction here.
  EXPECT_TRUE(rt->pending_tx.playground.empty());
  EXPECT_TRUE(rt->needs_commit);
  // That frame commits without animation and the commit applies the request.
  EXPECT_TRUE(rt->pending_tx.instant_flag);
  // Without this the frame's own tick would ask for the playground again.
  rt->tick = nullptr;
  rt->frame(0.016, 0.016);
  EXPECT_EQ(playground.applied, 1);
  EXPECT_TRUE(playground.held.empty());
}

TEST(HostGlue, TickWithoutCallbackStillKeepsTheClockAndWakeTimes) {
  auto rt = settled();
  ManualClock clock;
  const timing::ThreadClockScope scope(clock);
  // With a start instant set, `tick` takes the time from the monotonic clock, here 12.5 s after
  // the start, and not from the 10.0 left by `settled`.
  rt->start_instant = clock.at;
  clock.at += std::chrono::milliseconds(12500);
  rt->wake_deadlines = {3.0, 20.0};
  // `tick` moves the clock before it turns wakes into times, so one second from now becomes 12.5 +
  // 1 = 13.5, not 11.0.
  rt->pending_tx.wake_after(1, 0);
  EXPECT_FALSE(tick(*rt));
  EXPECT_DOUBLE_EQ(rt->clock, 12.5);
  EXPECT_EQ(rt->wake_deadlines, (std::vector<double>{13.5, 20.0}));  // 3.0 was due
  EXPECT_TRUE(rt->pending_tx.wakes.empty());
}

TEST(HostGlue, WakesHeldWithTheCallbackCountFromTheHeldTime) {
  auto rt = settled();
  hold_callback(*rt, true);
  rt->pending_tx.wake_after(0, 500'000'000);
  // The same request twice gives the same time, 10.5, which is kept once.
  rt->pending_tx.wake_after(0, 500'000'000);
  rt->clock = 10.2;  // the hold is at 10.0 whatever the clock does later
  release_callback_hold(*rt);
  EXPECT_EQ(rt->wake_deadlines, (std::vector<double>{10.5}));
  EXPECT_FALSE(rt->poll_skip);
}

TEST(HostGlue, WakePollDoesNotRunAHeldCallbackBeforeTheFirstWakeTime) {
  auto rt = settled();
  rt->tick = [](el::StateRef s, Tx&, double) {
    ++s.as<App>().ticks;
    return false;
  };
  hold_callback(*rt, true);
  rt->wake_deadlines = {11.0};
  // The hold began at 10.0 and the first wake time is 11.0, so the poll skips the callback and
  // only adds 10.0 + 0.25 = 10.25. That poll also uses up the hold, which is why the next one runs
  // the callback.
  rt->pending_tx.wake_after(0, 250'000'000);
  EXPECT_FALSE(poll_wake(*rt));
  EXPECT_EQ(app_of(*rt).ticks, 0);
  EXPECT_EQ(rt->wake_deadlines, (std::vector<double>{10.25, 11.0}));

  // Not held: the callback runs.
  EXPECT_FALSE(poll_wake(*rt));
  EXPECT_EQ(app_of(*rt).ticks, 1);
}

TEST(HostGlue, IdlePoll) {
  struct Case {
    const char* name;
    bool changed;
    bool zero_wake;
    bool commit_pending;
    IdleAnswer want;
    int want_ticks;
  };
  const std::vector<Case> cases = {
      {"nothing to do", false, false, false, IdleAnswer::Idle, 1},
      {"the callback changed the state", true, false, false, IdleAnswer::WantsFrame, 1},
      {"the callback queued a wake of zero", false, true, false, IdleAnswer::WantsFrame, 1},
      {"a commit is pending: busy, the callback does not run", false, false, true, IdleAnswer::Busy, 0},
  };
  for (const Case& c : cases) {
    auto rt = settled();
    // Set after `settled` has cleared it, so this flag alone decides between busy and running the
    // callback.
    rt->needs_commit = c.commit_pending;
    rt->tick = [&c](el::StateRef s, Tx& tx, double) {
      ++s.as<App>().ticks;
      // `tick` collects pending wakes before it runs the callback, so this one is still pending
      // when `poll_idle` looks for a wake of zero duration.
      if (c.zero_wake) tx.wake_after(0, 0);
      return c.changed;
    };
    EXPECT_EQ(poll_idle(*rt), c.want) << c.name;
    EXPECT_EQ(app_of(*rt).ticks, c.want_ticks) << c.name;
  }
}

TEST(HostGlue, IsIdleUntilTheFirstWakeTimeIsDue) {
  auto rt = settled();
  EXPECT_TRUE(is_idle(*rt));
  rt->wake_deadlines = {10.5};
  EXPECT_TRUE(is_idle(*rt));
  // A wake time equal to the clock already counts as due.
  rt->clock = 10.5;
  EXPECT_FALSE(is_idle(*rt));
  // Removes the due wake time, so the queued event alone must keep the runtime from being idle.
  rt->wake_deadlines.clear();
  rt->events.push(InputEvent(EventKind::key_press, "field"));
  EXPECT_FALSE(is_idle(*rt));
}

}  // namespace
}  // namespace kelp::runtime
