// Finished drags out of a runtime come back as drag ends, in arrival order.
#include "kelp/el/el.h"
#include "kelp/windows/drag_out.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows {
namespace {

std::unique_ptr<runtime::Runtime> fresh() {
  return std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                            runtime::app_state(0), true, nullptr, 100.0f, 100.0f, 1.0f);
}

struct Ended {
  std::string key;
  std::uint8_t outcome = 0;
  bool operator==(const Ended&) const = default;
};

std::vector<Ended> queued_drag_ends(const runtime::Runtime& rt) {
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
  drag_out_done({.key = "pill/c", .host = host, .waker = nullptr}, input::DragOutcome::moved);
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(host->has_outcomes());
  std::unique_ptr<runtime::Runtime> rt = fresh();
  host->deliver(*rt);
  EXPECT_FALSE(host->has_outcomes());
  const std::vector<Ended> expected{
      {"pill/a", static_cast<std::uint8_t>(input::DragOutcome::copied)},
      {"pill/b", static_cast<std::uint8_t>(input::DragOutcome::cancelled)},
      {"pill/c", static_cast<std::uint8_t>(input::DragOutcome::moved)},
  };
  EXPECT_EQ(queued_drag_ends(*rt), expected);
  host->deliver(*rt);
  EXPECT_EQ(queued_drag_ends(*rt).size(), 3u);
}

TEST(DragOut, ACompletionKeepsTheOutcomeListAliveAfterItsHostIsGone) {
  std::weak_ptr<DragOutHost> gone;
  DragCompletion completion{.key = "pill", .host = nullptr, .waker = nullptr};
  {
    auto host = std::make_shared<DragOutHost>();
    gone = host;
    completion.host = host;
  }
  EXPECT_FALSE(gone.expired());
  begin_drag_out(std::move(completion));
  EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace kelp::windows
