/*
 * Drives the accessibility glue against a fake window, with no adapter or runtime behind it. A
 * test fills the inbox as the adapter would, lets handle_events drain it, and has push_update
 * build a tree update and forward it. The fake records what was performed and forwarded, and its
 * state shows when a record was released or made anew.
 */
#include "kelp/windows/accessibility.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelp::windows::accessibility {
namespace {

// The runtime side: a tree of five nodes sent whole after a full-update flag,
// and an action handler that queues requests for node 1 only.
struct FakeWindow {
  std::optional<TreeState> state;
  std::vector<std::size_t> forwarded;
  std::vector<std::uint64_t> performed;

  // The result refers to this object's state and its callbacks capture this, so the fake must
  // outlive it.
  Window window() {
    return Window{.state = state,
                  .perform = [this](const ActionRequest& r) {
                    performed.push_back(r.target);
                    return r.target == 1;
                  },
                  .build = [](std::optional<TreeState>& s) -> std::optional<TreeUpdate> {
                    // Clearing the flag makes the next build return nothing, which is how the
                    // tests tell a repeated push from a first one.
                    if (!s || !s->full_update) return std::nullopt;
                    s->full_update = false;
                    return TreeUpdate{.node_count = 5};
                  },
                  .forward = [this](TreeUpdate u) { forwarded.push_back(u.node_count); }};
  }
};

// The temporary guard lives to the end of the statement, so the assignment happens under the lock.
// It replaces whatever was in the inbox.
void post(Inbox& inbox, InboxContents contents) { *inbox.lock() = std::move(contents); }

TEST(AccessibilityGlue, ActivationFollowsTheInbox) {
  struct Case {
    const char* name;
    bool activated, deactivated;
    bool state_after;
    std::vector<std::size_t> forwarded;
  };
  // When both flags arrive in one drain the outcome is that of an activation: a fresh state and
  // one update of five nodes.
  const Case cases[] = {
      {"activation", true, false, true, {5}},
      {"deactivation", false, true, false, {}},
      {"both in one drain", true, true, true, {5}},
  };
  for (const Case& c : cases) {
    auto inbox = std::make_shared<Inbox>();
    Glue glue(inbox, false);
    FakeWindow w;
    w.state = TreeState{.sent_nodes = {9}, .name = "stale", .full_update = false, .bookkeeping = 3};
    glue.push_update(w.window());  // the host steps long before an adapter activates
    EXPECT_FALSE(w.state.has_value()) << c.name;  // its first step releases a stale record
    // The glue's release on first use is spent by now, so what happens to this second stale record
    // is due to the posted flags alone.
    w.state = TreeState{.sent_nodes = {9}, .name = "stale", .full_update = false, .bookkeeping = 3};
    post(*inbox, {.activated = c.activated, .deactivated = c.deactivated});
    // False because flags alone queue no request.
    EXPECT_FALSE(glue.handle_events(w.window(), "Talvo"));
    ASSERT_EQ(w.state.has_value(), c.state_after) << c.name;
    if (w.state) {
      EXPECT_TRUE(w.state->sent_nodes.empty()) << c.name;  // the stale record was released
      EXPECT_EQ(w.state->name, "Talvo");
      EXPECT_TRUE(w.state->full_update);
    }
    glue.push_update(w.window());
    EXPECT_EQ(w.forwarded, c.forwarded) << c.name;
    glue.push_update(w.window());  // nothing changed since
    EXPECT_EQ(w.forwarded, c.forwarded) << c.name;
  }
}

TEST(AccessibilityGlue, RequestsRunInOrderAndAreLoggedOnlyWhenLoggingIsOn) {
  for (const bool log : {true, false}) {
    auto inbox = std::make_shared<Inbox>();
    Glue glue(inbox, log);
    FakeWindow w;
    post(*inbox, {.requests = {{.action = "click", .target = 1}, {.action = "focus", .target = 2}}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(glue.handle_events(w.window(), "Main"));
    const std::string printed = testing::internal::GetCapturedStderr();
    // The fake notes a target before answering, so the refused request for node 2 is listed as
    // well.
    EXPECT_EQ(w.performed, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(printed, log ? "kelp: a11y Main: queued on click 1\nkelp: a11y Main: refused on focus 2\n" : "");
    EXPECT_FALSE(glue.handle_events(w.window(), "Main"));  // the inbox was emptied
  }
}

TEST(AccessibilityGlue, ABrokenInboxLockYieldsNothing) {
  Inbox inbox;
  *inbox.lock() = InboxContents{.requests = {{.action = "click", .target = 1}}, .activated = true};
  // Unwinding destroys the guard while the exception is in flight, which is what breaks the lock.
  // The inbox was filled beforehand, so the empty result below cannot come from an empty inbox.
  try {
    auto guard = inbox.lock();
    throw std::runtime_error("the adapter failed while holding the inbox");
  } catch (const std::runtime_error&) {
  }
  const InboxContents taken = take_inbox(inbox);
  EXPECT_TRUE(taken.requests.empty());
  EXPECT_FALSE(taken.activated);
  EXPECT_FALSE(taken.deactivated);
}

}  // namespace
}  // namespace kelp::windows::accessibility
