// Finished drags out of a runtime come back as drag ends, in arrival order.
#include "kelp/el/el.h"
#include "kelp/windows/drag_out.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows {
namespace {

struct Ended {
  std::string key;
  std::uint8_t outcome = 0;
  bool operator==(const Ended&) const = default;
};

// Picks the drag ends out of the queued events without removing them, so the test can count the
// same queue again after a second delivery.
std::vector<Ended> queued_drag_ends(const window_state::WindowState& rt) {
  std::vector<Ended> out;
  for (const runtime::QueuedEvent& q : rt.events.records()) {
    if (q.event.kind == runtime::EventKind::drag_end) out.push_back({q.event.key, q.event.sub_kind});
  }
  return out;
}

TEST(DragOut, OutcomesAreDeliveredOnceInArrivalOrderAndEachCompletionWakesTheHost) {
  auto host = std::make_shared<DragOutHost>();
  int wakes = 0;
  const auto waker = [&wakes] { ++wakes; };
  drag_out_done({.key = "pill/a", .host = host, .waker = waker}, input::DragOutcome::copied);
  begin_drag_out({.key = "pill/b", .host = host, .waker = waker});
  // Without a waker the outcome is still recorded but nobody is woken, which is why three
  // completions give two wakes.
  drag_out_done({.key = "pill/c", .host = host, .waker = nullptr}, input::DragOutcome::moved);
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(host->has_outcomes());
  runtime::testing::BareWindow window({.width = 100.0f, .height = 100.0f});
  host->deliver(window.runtime());
  EXPECT_FALSE(host->has_outcomes());
  const std::vector<Ended> expected{
      {"pill/a", static_cast<std::uint8_t>(input::DragOutcome::copied)},
      {"pill/b", static_cast<std::uint8_t>(input::DragOutcome::cancelled)},
      {"pill/c", static_cast<std::uint8_t>(input::DragOutcome::moved)},
  };
  EXPECT_EQ(queued_drag_ends(window.state()), expected);
  // The first delivery emptied the list, so this one adds nothing and the queue still holds the
  // same three events.
  host->deliver(window.runtime());
  EXPECT_EQ(queued_drag_ends(window.state()).size(), 3u);
}

// The weak pointer watches the list's lifetime without extending it, so it shows exactly when the
// last owner lets go.
TEST(DragOut, ACompletionKeepsTheOutcomeListAliveAfterItsHostIsGone) {
  std::weak_ptr<DragOutHost> gone;
  DragCompletion completion{.key = "pill", .host = nullptr, .waker = nullptr};
  {
    // This local owner ends with the block, which leaves the completion as the only one holding
    // the list.
    auto host = std::make_shared<DragOutHost>();
    gone = host;
    completion.host = host;
  }
  EXPECT_FALSE(gone.expired());
  // The completion is moved through begin_drag_out into drag_out_done. Those by-value parameters
  // are destroyed once the calls are over, and the list goes with them.
  begin_drag_out(std::move(completion));
  EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace kelp::windows
