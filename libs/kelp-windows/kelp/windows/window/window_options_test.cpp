// Declared window options on a real X server: click-through, transparency,
// the application id, the close callback and activation.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/app_id.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// The common starting point: each test gets its own copy and changes just the option it examines.
WindowSpec options_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo options";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

// The host pointer is tested first because it can still be null while the run is pumped. A run
// that already reports a failure returns false without pumping.
bool launched(WindowRun& run) {
  return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
}

// Call only once `launched` has succeeded, since the host and its window are dereferenced
// unchecked. `std::get` throws if the native handle is not an XCB one.
xcb_window_t xid(WindowHost& host) { return std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window; }

// Asks the server over a connection of its own, found through DISPLAY, so the run must still be
// alive. Without a reply the count is 0.
std::size_t input_rectangles(xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* reply = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr);
  const std::size_t n = reply ? static_cast<std::size_t>(xcb_shape_get_rectangles_rectangles_length(reply)) : 0;
  std::free(reply);
  xcb_disconnect(c);
  return n;
}

// Whether the X server shows the window (mapped, with its parents mapped).
bool viewable(xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  // VIEWABLE is stricter than mapped: a mapped window under an unmapped parent reports UNVIEWABLE
  // and gives false here.
  const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  xcb_disconnect(c);
  return shown;
}

TEST(WindowOptions, ClickThroughLeavesTheWindowNoInputArea) {
  for (const bool through : {false, true}) {
    WindowSpec spec = options_spec();
    spec.click_through = through;
    WindowRun run(std::move(spec));
    ASSERT_TRUE(launched(run)) << run.failure();
    // The comparison with 0 must equal `through`: one rectangle gives false for the ordinary
    // window, none gives true for the click-through one.
    EXPECT_EQ(input_rectangles(xid(*run.host())) == 0, through) << through;
  }
}

TEST(WindowOptions, TheApplicationIdNamesTheWindowClass) {
  // The id is not part of the spec, so it is set before the run creates the window.
  set_app_id("talvo-test");
  WindowRun run(options_spec());
  ASSERT_TRUE(launched(run)) << run.failure();
  platform::testing::FakeInput x;
  const std::string wm_class = x.property(xid(*run.host()), "WM_CLASS");
  set_app_id("");
  EXPECT_NE(wm_class.find("talvo-test"), std::string::npos) << wm_class;
}

TEST(WindowOptions, WithoutAnApplicationIdTheWindowIsNamedAfterTheProgram) {
  WindowRun run(options_spec());
  ASSERT_TRUE(launched(run)) << run.failure();
  platform::testing::FakeInput x;
  // WM_CLASS holds two strings, each ended by a NUL: (18 + 1) * 2 = 38 bytes. The explicit length
  // keeps the string from stopping at the first NUL.
  EXPECT_EQ(x.property(xid(*run.host()), "WM_CLASS"), std::string("kelp_windows_tests\0kelp_windows_tests\0", 38));
}

TEST(WindowOptions, ATransparentWindowTakesTheSurfacesAlphaOrSaysItCannot) {
  WindowSpec spec = options_spec();
  spec.transparent = true;
  ::testing::internal::CaptureStderr();
  // Built after the capture starts, so that a line written while the window is being set up is
  // caught too.
  WindowRun run(std::move(spec));
  const bool up = launched(run);
  // Capture ends before the first assertion, so a failed launch does not leave stderr captured.
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(up) << run.failure();
  const bool refused = err.find("transparency unavailable for main; using an opaque window\n") != std::string::npos;
  // Exactly one of the two: an alpha mode the surface offers, or the line.
  EXPECT_NE(run.host()->transparent_surface(), refused) << err;
  if (run.host()->transparent_surface()) {
    EXPECT_NE(run.host()->swapchain()->config().alpha, VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
  }
}

TEST(WindowOptions, TheCloseCallbackRunsOnceAndMayKeepTheWindow) {
  // How the application answers: not at all, by cancelling the close from
  // its close callback, or by a cancel made before any close was under way.
  enum class Cancel : std::uint8_t { none, in_callback, beforehand };
  struct Case {
    const char* name;
    bool hide_on_close;
    Cancel cancel;
    bool closed;
    bool visible;
  } cases[] = {{"closed for good", false, Cancel::none, true, false},
               {"hidden instead", true, Cancel::none, false, false},
               {"kept open by the application", false, Cancel::in_callback, false, true},
               {"a cancel before the close changes nothing", false, Cancel::beforehand, true, false}};
  for (const Case& c : cases) {
    auto closes = std::make_shared<int>(0);
    // The handler goes into the spec before the run, and so its app handle, exists. This shared
    // slot is filled after launch and read when the close comes.
    auto app = std::make_shared<std::optional<AppHandle>>();
    WindowSpec spec = options_spec();
    spec.hide_on_close = c.hide_on_close;
    spec.on_close = el::TxHandler([closes, app, cancel = c.cancel](const el::HandlerStates&, el::Tx&) {
      ++*closes;
      if (cancel == Cancel::in_callback) (*app)->clear();
    });
    WindowRun run(std::move(spec));
    ASSERT_TRUE(launched(run)) << run.failure();
    *app = run.app();
    // Runs before the delete request is sent, so no close is pending that it could cancel.
    if (c.cancel == Cancel::beforehand) run.app().clear();
    // Kept apart from the host, which may be gone by the time visibility is checked.
    const std::shared_ptr<WindowShared> shared = run.host()->shared();
    platform::testing::FakeInput x;
    // Plays the window manager's part: a close button sends the window a delete request instead of
    // destroying it.
    x.send_delete_window(xid(*run.host()));
    x.sync();
    ASSERT_TRUE(run.until([&] { return *closes > 0; })) << c.name;
    EXPECT_EQ(*closes, 1) << c.name;
    EXPECT_EQ(shared->visible.load(), c.visible) << c.name;
    // A closed host is released by the registry's next pump.
    const WindowHost* after = run.host();
    // The null test comes first because a closed host may or may not have been released yet; both
    // count as closed.
    EXPECT_EQ(after == nullptr || after->is_closed(), c.closed) << c.name;
    if (c.visible) {
      // Reached only for the case that stays open, so the host can still be dereferenced. It
      // checks the server's view as well as the shared flag.
      EXPECT_TRUE(viewable(xid(*run.host()))) << c.name;
    }
  }
}

TEST(WindowOptions, ActivationAsksTheWindowsHandler) {
  auto seen = std::make_shared<std::vector<bool>>();
  WindowSpec spec = options_spec();
  spec.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>(
      [seen](const el::HandlerStates&, bool showing, el::Tx&) {
        // Recording the argument and returning it lets one handler show both that the flag arrives
        // and that its answer becomes the result of `activate`.
        seen->push_back(showing);
        return showing;
      });
  WindowRun run(std::move(spec));
  ASSERT_TRUE(launched(run)) << run.failure();
  LoopView view(run.loop());
  EXPECT_TRUE(run.host()->activate(view, true));
  EXPECT_FALSE(run.host()->activate(view, false));
  // Checked without pumping the run in between: the handler has run by the time `activate`
  // returns.
  EXPECT_EQ(*seen, (std::vector<bool>{true, false}));

  WindowRun plain(options_spec());
  ASSERT_TRUE(launched(plain)) << plain.failure();
  LoopView plain_view(plain.loop());
  EXPECT_FALSE(plain.host()->activate(plain_view, true));  // no handler: not this window's
}

}  // namespace
}  // namespace kelp::windows
