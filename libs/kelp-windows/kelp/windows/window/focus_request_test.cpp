// Focus requests of the main window, asked through the application's handle
// from another thread and carried out by the window's pump on a real X server
// (Xvfb, no window manager): the X server's input focus is the answer.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

std::optional<xcb_window_t> input_focus(platform::testing::FakeInput& x) {
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr);
  if (reply == nullptr) return std::nullopt;
  const xcb_window_t focus = reply->focus;
  std::free(reply);
  return focus;
}

// What another client does when the user turns to it: the focus leaves the window.
void focus_elsewhere(platform::testing::FakeInput& x) {
  xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, x.root(), XCB_CURRENT_TIME);
  x.sync();
}

WindowSpec focus_request_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo focus requests";
  spec.size = Points{200, 120};
  spec.decorations = false;
  return spec;
}

TEST(FocusRequest, TheApplicationsRequestGivesAShownWindowTheKeyboardAndLeavesAHiddenOneHidden) {
  WindowRun run(focus_request_spec());
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const xcb_window_t window = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  platform::testing::FakeInput x;
  const auto request_focus_from_a_worker = [&] { std::thread([&] { run.app().request_focus(); }).join(); };

  focus_elsewhere(x);
  ASSERT_TRUE(run.until([&] { return input_focus(x) == x.root() && !host.window_focused() && host.idle(); }));
  request_focus_from_a_worker();
  // The server gives the window the keyboard, and the window hears it has it.
  EXPECT_TRUE(run.until([&] { return input_focus(x) == window && host.window_focused() && host.idle(); }))
      << "focus on " << input_focus(x).value_or(0) << ", the window is " << window;

  // A hidden window is neither shown nor focused by the request.
  host.hide();
  focus_elsewhere(x);
  ASSERT_TRUE(run.until([&] { return !host.visible() && !host.window_focused() && host.idle(); }));
  request_focus_from_a_worker();
  ASSERT_TRUE(run.until([&] { return !run.app().shared().has_pending() && host.idle(); }));
  x.sync();
  EXPECT_FALSE(host.visible());
  EXPECT_EQ(input_focus(x), x.root());
}

}  // namespace
}  // namespace kelp::windows
