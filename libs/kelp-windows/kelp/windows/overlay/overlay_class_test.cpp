// The class an overlay's X window carries, as another X client reads it: the
// process's application id for the windowing library's window on X11 and for
// the XWayland window of a Wayland desktop without a layer shell; without an
// id, the library's window carries none and the XWayland window the
// overlay's name.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "kelp/windows/any_host.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/app_id.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/overlay/xwayland.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;
using testing::pill_spec;

// A Wayland loop that offers no display handle: the overlay goes through
// XWayland, here the run's own X server.
class WaylandWithoutLayers final : public EventLoop {
 public:
  bool exiting() const override { return false; }
  void exit() override {}
  void set_control_flow(ControlFlow) override {}
  bool is_wayland() const override { return true; }
};

// The overlay's X window once it shows, through the path the case names.
xcb_window_t shown_window(OverlayRun& run, bool xwayland) {
  OverlayHost& host = run.host();
  WaylandWithoutLayers wayland;
  run.handle().show();
  if (xwayland) host.user_event(wayland, WakeEvent{.kind = WakeKind::inbox});
  if (!run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); })) return XCB_NONE;
  if (xwayland) return host.xwayland_window() != nullptr ? host.xwayland_window()->xid() : XCB_NONE;
  return std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
}

// The process's application id for one case: none again afterwards, for the
// suites that share the process.
class AppIdForCase {
 public:
  explicit AppIdForCase(const char* id) { set_app_id(id); }
  ~AppIdForCase() { set_app_id(""); }
  AppIdForCase(const AppIdForCase&) = delete;
  AppIdForCase& operator=(const AppIdForCase&) = delete;
};

TEST(OverlayClass, TheOverlaysXWindowIsNamedAfterTheApplicationId) {
  const struct {
    const char* name;
    bool xwayland;
    const char* app_id;
    std::string wm_class;
  } cases[] = {
      {"X11, with an id", false, "app.talvo.Talvo", std::string("app.talvo.Talvo\0app.talvo.Talvo\0", 32)},
      {"X11, without", false, "", ""},
      {"XWayland, with an id", true, "app.talvo.Talvo", std::string("app.talvo.Talvo\0app.talvo.Talvo\0", 32)},
      {"XWayland, without", true, "", std::string("Talvo\0Talvo\0", 12)},
  };
  for (const auto& c : cases) {
    const AppIdForCase id(c.app_id);
    OverlaySpec spec = pill_spec();
    spec.allow_xwayland = c.xwayland;
    OverlayRun run(std::move(spec));
    ASSERT_EQ(run.failure(), "") << c.name;
    const xcb_window_t window = shown_window(run, c.xwayland);
    ASSERT_NE(window, XCB_NONE) << c.name;
    platform::testing::FakeInput x;
    EXPECT_EQ(x.property(window, "WM_CLASS"), c.wm_class) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
