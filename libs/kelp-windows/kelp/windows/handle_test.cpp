/*
 * Checks the handle against a recording loop: deferral, replay order, re-attachment, a loop that
 * has gone, and draining without a loop.
 */
#include "kelp/windows/handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kelp::windows {
namespace {

// A loop that records what reaches it, or refuses everything once it has gone.
class RecordingProxy final : public LoopProxy {
 public:
  bool send(WakeEvent event) override {
    // A refused event is not recorded, so got holds only what was accepted.
    if (gone) return false;
    got.emplace_back(event.kind, event.host);
    return true;
  }
  bool gone = false;
  std::vector<std::pair<WakeKind, std::size_t>> got;
};

using Sent = std::vector<std::pair<WakeKind, std::size_t>>;

TEST(WindowHandle, EarlyRequestsAreReplayedInOrderForTheAttachedIndex) {
  WindowHandle handle;
  handle.request(WakeKind::inbox);
  handle.request(WakeKind::accessibility);
  // The repeated kind must survive, as equal requests are not merged.
  handle.request(WakeKind::inbox);
  EXPECT_TRUE(handle.has_pending());
  auto proxy = std::make_shared<RecordingProxy>();
  handle.attach(proxy, 4);
  EXPECT_FALSE(handle.has_pending());
  EXPECT_EQ(proxy->got, (Sent{{WakeKind::inbox, 4}, {WakeKind::accessibility, 4}, {WakeKind::inbox, 4}}));

  handle.request(WakeKind::inbox);  // attached: sent at once, nothing deferred
  EXPECT_FALSE(handle.has_pending());
  EXPECT_EQ(proxy->got.back(), std::make_pair(WakeKind::inbox, std::size_t{4}));

  auto second = std::make_shared<RecordingProxy>();
  handle.attach(second, 7);  // re-attaching replaces proxy and index
  handle.request(WakeKind::accessibility);
  // The first proxy keeps its three replayed events and the one sent directly. The request after
  // the second attach goes to the new proxy alone.
  EXPECT_EQ(proxy->got.size(), 4u);
  EXPECT_EQ(second->got, (Sent{{WakeKind::accessibility, 7}}));

  second->gone = true;  // a loop that has gone drops the request silently
  handle.request(WakeKind::inbox);
  // The refused send is not put back on the pending list, so it would not reach a later proxy.
  EXPECT_FALSE(handle.has_pending());
}

TEST(WindowHandle, TakePendingEmptiesTheListInOrder) {
  WindowHandle handle;
  handle.request(WakeKind::accessibility);
  handle.request(WakeKind::inbox);
  const std::vector<WakeEvent> events = handle.take_pending();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, WakeKind::accessibility);
  EXPECT_EQ(events[1].kind, WakeKind::inbox);
  // No slot is known before attachment, so the events carry index 0.
  EXPECT_EQ(events[0].host, 0u);
  EXPECT_FALSE(handle.has_pending());
  auto proxy = std::make_shared<RecordingProxy>();
  handle.attach(proxy, 2);
  // Drained requests belong to the caller, and a later attach must not replay them a second time.
  EXPECT_TRUE(proxy->got.empty());
}

}  // namespace
}  // namespace kelp::windows
