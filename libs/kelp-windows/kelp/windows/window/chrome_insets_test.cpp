// The window chrome's insets go back to rest whenever the platform may have
// moved the window's decorations: a resize, a focus change, the window
// uncovered. Driven on a real X server (Xvfb, no window manager) by another
// client that resizes the window, takes the focus and covers the window.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec chrome_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo chrome insets";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.decorations = false;
  return spec;
}

TEST(WindowChromeInsets, AResizeAFocusChangeAndAnUncoveringPutThemBackAtRest) {
  WindowRun run(chrome_spec());
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  auto* driver = dynamic_cast<runtime::commit_driver::Driver*>(host.runtime().services.commit.get());
  ASSERT_NE(driver, nullptr);
  runtime::WindowChrome& chrome = driver->state.chrome;
  const xcb_window_t window = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  platform::testing::FakeInput x;
  const xcb_window_t cover = xcb_generate_id(x.connection());
  xcb_create_window(x.connection(), XCB_COPY_FROM_PARENT, cover, x.root(), 0, 0, 640, 480, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Insets the decorations were left at: a window without a bar rests at none.
  const auto displace = [&] {
    chrome.state = std::nullopt;
    chrome.top_inset = 5;
    chrome.offsets = {1, 2, 3};
  };
  const struct {
    const char* name;
    std::function<void()> before;  // brings the window to where the event can come
    std::function<void()> event;
    std::function<bool()> arrived;
  } cases[] = {
      {"a resize", [] {},
       [&] {
         const std::array<std::uint32_t, 2> size{260, 150};
         xcb_configure_window(x.connection(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size.data());
       },
       [&] { return host.runtime().viewport[0] == 260.0f; }},
      {"the focus taken by another client", [] {},
       [&] { xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, x.root(), XCB_CURRENT_TIME); },
       [&] { return !host.window_focused(); }},
      {"the window uncovered",
       [&] {
         xcb_map_window(x.connection(), cover);
         x.sync();
         ASSERT_TRUE(run.until([&] { return host.occluded(); }));
       },
       [&] { xcb_unmap_window(x.connection(), cover); }, [&] { return !host.occluded(); }},
  };
  for (const auto& c : cases) {
    c.before();
    displace();
    c.event();
    x.sync();
    ASSERT_TRUE(run.until([&] { return c.arrived() && host.idle(); })) << c.name;
    EXPECT_EQ(chrome.top_inset, 0.0f) << c.name;
    EXPECT_EQ(chrome.offsets, (std::array<float, 3>{})) << c.name;
  }
  xcb_destroy_window(x.connection(), cover);
  x.sync();
}

}  // namespace
}  // namespace kelp::windows
