// The inbox's requests as the pumps read them: what counts as pending, a
// second activation that leaves one pending, a later size or placement that
// replaces an earlier one, and a waker that sees work posted before it was
// installed.
#include "kelp/windows/app/app_shared.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

namespace kelp::windows {
namespace {

bool run_nothing(const el::HandlerStates&, runtime::Tx&) { return false; }

TEST(AppShared, OnlyMessagesAndWindowRequestsArePending) {
  struct Case {
    const char* name;
    std::function<void(AppShared&)> post;
    bool pending;
  };
  const Case cases[] = {
      {"an empty inbox", [](AppShared&) {}, false},
      {"a quit request", [](AppShared& s) { s.request_quit(); }, false},
      {"a redraw request", [](AppShared& s) { s.request_redraw(); }, false},
      {"an activation", [](AppShared& s) { s.activate(); }, true},
      {"a message", [](AppShared& s) { s.append(run_nothing); }, true},
      {"a size request", [](AppShared& s) { s.request_size({300, 200}); }, true},
      {"a placement request", [](AppShared& s) { s.request_placement(overlay::Fill{}); }, true},
      {"a focus request", [](AppShared& s) { s.request_focus(); }, true},
  };
  for (const Case& k : cases) {
    AppShared shared;
    k.post(shared);
    EXPECT_EQ(shared.has_pending(), k.pending) << k.name;
  }
}

TEST(AppShared, TwoActivationsLeaveOnePendingActivation) {
  AppShared shared;
  shared.activate();
  shared.activate();
  const AppRequests taken = shared.take_window_requests();
  ASSERT_TRUE(taken.activation.has_value());
  EXPECT_FALSE(taken.activation->token.has_value());
  // Taken once: the inbox is empty of requests afterwards.
  EXPECT_FALSE(shared.has_pending());
  EXPECT_FALSE(shared.take_window_requests().activation.has_value());
}

TEST(AppShared, ALaterSizeOrPlacementReplacesOneNotYetTaken) {
  AppShared shared;
  int wakes = 0;
  shared.set_waker([&] { ++wakes; });
  shared.request_size({300, 200});
  shared.request_size({640, 480});
  shared.request_placement(overlay::Fill{});
  shared.request_placement(overlay::Frame{.x = 5, .y = 6, .width = 7, .height = 8});
  // One wake for the installed waker, one for each request.
  EXPECT_EQ(wakes, 5);
  const AppRequests taken = shared.take_window_requests();
  EXPECT_EQ(taken.size, (InnerSize{640, 480}));
  ASSERT_TRUE(taken.placement.has_value());
  ASSERT_TRUE(std::holds_alternative<overlay::Frame>(*taken.placement));
  EXPECT_EQ(std::get<overlay::Frame>(*taken.placement).y, 6);
  EXPECT_FALSE(shared.has_pending());
}

TEST(AppShared, AWakerInstalledLateSeesWhatWasPostedBefore) {
  AppShared shared;
  shared.append(run_nothing);
  shared.wake();  // nothing installed yet: the message waits
  int wakes = 0;
  shared.set_waker([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(shared.take_messages().size(), 1u);
  // The quit mark is readable without the inbox lock.
  EXPECT_FALSE(shared.quitting());
  shared.request_quit();
  EXPECT_TRUE(shared.quitting());
  EXPECT_EQ(wakes, 2);
  EXPECT_TRUE(shared.take_window_requests().quit);
}

}  // namespace
}  // namespace kelp::windows
