/*
 * Tests the glue and the inbox handler without a bus or a second thread. A Host stands in for the
 * window: its forward function records what an adapter would have received. Inbox contents are
 * placed directly or through the real handler, then drained by the glue or by take_inbox, and the
 * results are read from the tree state, the runtime's events, the recorded updates and the printed
 * log. Locks are broken by throwing while a guard is held.
 */
#include "kelp/windows/accessibility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kelp/a11y/testing/window.h"
#include "kelp/commit/flat_node.h"
#include "kelp/window_state/window_state.h"

namespace kelp::windows::accessibility {
namespace {

using a11y::actions::Kind;
using a11y::actions::Request;

// A window, its accessibility state and the node counts the adapter received.
struct Host {
  a11y::testing::Window w;
  std::optional<a11y::tree::TreeState> state;
  std::vector<std::size_t> forwarded;
  std::vector<bool> with_tree_info;

  // The Window refers back to this Host's members, so it is built anew for each call and must not
  // be used after the Host is gone.
  Window window() {
    return Window{.rt = w.runtime(), .state = state, .forward = [this](const a11y::tree::TreeUpdate& u) {
                    forwarded.push_back(u.nodes.size());
                    with_tree_info.push_back(u.tree.has_value());
                  }};
  }
};

// Replaces whatever was waiting, where the real handler adds to it. The temporary guard holds the
// lock until the assignment is done.
void post(Inbox& inbox, InboxContents contents) { *inbox.lock() = std::move(contents); }

TEST(AccessibilityGlue, ActivationFollowsTheInbox) {
  struct Case {
    const char* name;
    bool activated, deactivated;
    bool state_after;
  };
  const Case cases[] = {
      {"activation", true, false, true},
      {"deactivation", false, true, false},
      {"both in one drain", true, true, true},
  };
  for (const Case& c : cases) {
    auto inbox = std::make_shared<Inbox>();
    Glue glue(inbox, false);
    Host h;
    h.state.emplace();
    glue.push_update(h.window());  // the host steps long before an adapter activates
    EXPECT_FALSE(h.state.has_value()) << c.name;  // its first step releases a stale record
    // The glue's first use is over, so it will not drop this state by itself. With activation
    // alone handle_events keeps the object, and the old record has to be cleared by forcing a full
    // update; with deactivation the whole state is reset.
    a11y::tree::TreeState& stale = h.state.emplace();  // a node sent long ago
    stale.sent[99] = {};
    stale.previous[99] = {.signature = 1, .generation = 0};
    post(*inbox, {.activated = c.activated, .deactivated = c.deactivated});
    EXPECT_FALSE(glue.handle_events(h.window(), "Talvo"));
    ASSERT_EQ(h.state.has_value(), c.state_after) << c.name;
    glue.push_update(h.window());
    // The second push must forward nothing, which is why just one update is expected below.
    glue.push_update(h.window());  // nothing changed since
    if (!c.state_after) {
      // Without a state there is no update to build, so neither push reaches the forward function.
      EXPECT_TRUE(h.forwarded.empty()) << c.name;
      continue;
    }
    EXPECT_FALSE(h.state->sent.contains(99)) << c.name << ": the stale record was released";
    EXPECT_EQ(h.state->name, "Talvo");
    ASSERT_EQ(h.forwarded.size(), 1u) << c.name;
    EXPECT_EQ(h.forwarded[0], h.state->sent.size()) << c.name << ": the first update carries every node";
    EXPECT_TRUE(h.with_tree_info[0]) << c.name;
  }
}

TEST(AccessibilityGlue, RequestsBecomeRuntimeEventsInOrderAndAreLoggedOnlyWhenLoggingIsOn) {
  for (const bool log : {true, false}) {
    auto inbox = std::make_shared<Inbox>();
    Glue glue(inbox, log);
    Host h;
    const std::uint64_t ok = h.w.id("ok"), panel = h.w.id("panel");
    post(*inbox, {.requests = {{.action = Kind::click, .target = ok}, {.action = Kind::click, .target = panel}}});
    ::testing::internal::CaptureStderr();
    // True although the panel's click is refused, as one queued request is enough.
    EXPECT_TRUE(glue.handle_events(h.window(), "Main"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string want = "kelp: a11y Main: queued on Click " + std::to_string(ok) +
                             "\nkelp: a11y Main: refused on Click " + std::to_string(panel) + "\n";
    EXPECT_EQ(printed, log ? want : "");
    ASSERT_EQ(h.w.state().events.size(), 1u);
    EXPECT_EQ(h.w.state().events.records()[0].event.kind, runtime::EventKind::press);
    EXPECT_EQ(h.w.state().events.records()[0].event.key, h.w.node("ok").key_path);
    EXPECT_FALSE(glue.handle_events(h.window(), "Main"));  // the inbox was emptied
    h.w.frame();
    EXPECT_EQ(h.w.app().saves, 1) << "the next input step ran the press";
  }
}

TEST(AccessibilityGlue, TheOverlayDrainsAndUpdatesInOneCall) {
  auto inbox = std::make_shared<Inbox>();
  Glue glue(inbox, false);
  Host h;
  // The activation and the click wait in the same inbox, so a single call has to queue the press
  // and also send the first tree.
  post(*inbox, {.requests = {{.action = Kind::click, .target = h.w.id("ok")}}, .activated = true});
  EXPECT_TRUE(glue.handle_and_push(h.window(), "Overlay"));
  ASSERT_EQ(h.forwarded.size(), 1u);
  EXPECT_TRUE(h.with_tree_info[0]);
  EXPECT_FALSE(glue.handle_and_push(h.window(), "Overlay"));
  EXPECT_EQ(h.forwarded.size(), 1u) << "nothing changed";
}

TEST(AccessibilityGlue, ABrokenInboxLockYieldsNothing) {
  Inbox inbox;
  *inbox.lock() = InboxContents{.requests = {{.action = Kind::click, .target = 1}}, .activated = true};
  try {
    auto guard = inbox.lock();
    // The guard is destroyed while the exception unwinds, and that is what breaks the lock; the
    // contents written before are still inside.
    throw std::runtime_error("the adapter failed while holding the inbox");
  } catch (const std::runtime_error&) {
  }
  const InboxContents taken = take_inbox(inbox);
  EXPECT_TRUE(taken.requests.empty());
  EXPECT_FALSE(taken.activated);
  EXPECT_FALSE(taken.deactivated);
}

// The adapter's thread hands requests over in order, each with a wake; once
// the UI thread broke the lock while holding it, pushes add nothing and the
// loop is still woken for each.
TEST(AccessibilityGlue, EveryHandOffWakesTheLoopEvenWhenTheInboxLockIsBroken) {
  auto inbox = std::make_shared<Inbox>();
  int wakes = 0;
  const std::unique_ptr<a11y::atspi::Handler> handler = inbox_handler(inbox, [&] { ++wakes; });
  handler->requested({.action = Kind::click, .target = 7});
  handler->requested({.action = Kind::focus, .target = 8});
  handler->activated();
  // Two requests and one activation make three wakes, all on this thread, so a plain int is
  // enough.
  EXPECT_EQ(wakes, 3);
  const InboxContents taken = take_inbox(*inbox);
  ASSERT_EQ(taken.requests.size(), 2u);
  EXPECT_EQ(taken.requests[0].target, 7u);
  EXPECT_EQ(taken.requests[1].target, 8u);
  EXPECT_TRUE(taken.activated);
  try {
    auto guard = inbox->lock();
    throw std::runtime_error("the UI thread failed while draining");
  } catch (const std::runtime_error&) {
  }
  handler->requested({.action = Kind::click, .target = 9});
  handler->activated();
  // The two calls after the break raise the total from 3 to 5, though neither left anything in the
  // inbox.
  EXPECT_EQ(wakes, 5);
  EXPECT_TRUE(take_inbox(*inbox).requests.empty());
  // Looks behind the broken lock directly, because take_inbox returns nothing for a broken lock
  // and would hide a request that had been added.
  EXPECT_TRUE(inbox->lock()->requests.empty()) << "nothing was added behind the broken lock";
}

}  // namespace
}  // namespace kelp::windows::accessibility
