#include "kelp/windows/overlay/x11_companion.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/window.h"

namespace kelp::windows::overlay {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Overlays as windows of the windowing layer, on a private X server.
class X11OverlayCompanion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    auto loop = platform::create_event_loop();
    ASSERT_TRUE(loop) << loop.error().full();
    loop_ = std::move(*loop);
    input_ = std::make_unique<platform::testing::FakeInput>();
  }

  std::shared_ptr<platform::PlatformWindow> overlay_window() {
    auto window = platform::window::create_platform_window(
        *loop_, {.title = "Talvo", .inner_size = platform::PhysicalSize{200, 60}, .resizable = false,
                 .decorations = false, .level = platform::WindowLevel::AlwaysOnTop, .transparent = true,
                 .active = false});
    EXPECT_TRUE(window) << window.error().full();
    return window ? *window : nullptr;
  }

  // A round trip on the companion's own connection: the server has handled
  // what it sent before the test reads the result on another one.
  static void settle(const X11Companion& companion) {
    xcb_connection_t* c = companion.xcb();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  std::vector<ShapeRect> input_shape(xcb_window_t w) {
    xcb_connection_t* c = input_->connection();
    Reply<xcb_shape_get_rectangles_reply_t> r(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT), nullptr), &std::free);
    std::vector<ShapeRect> out;
    if (!r) return out;
    const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(r.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i) {
      out.push_back({.x = list[i].x, .y = list[i].y, .width = list[i].width, .height = list[i].height});
    }
    return out;
  }

  // Whether `upper` is above `lower` among the root's children.
  bool above(xcb_window_t upper, xcb_window_t lower) {
    xcb_connection_t* c = input_->connection();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, input_->root()), nullptr),
                                       &std::free);
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree.get()));
    return std::find(order.begin(), order.end(), upper) > std::find(order.begin(), order.end(), lower);
  }

  talvo::fixtures::Xvfb xvfb_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<platform::testing::FakeInput> input_;
};

TEST_F(X11OverlayCompanion, ShapesTheWindowsInputForEachMode) {
  auto window = overlay_window();
  ASSERT_NE(window, nullptr);
  const auto xid = static_cast<xcb_window_t>(window->id());
  auto companion = X11Companion::connect(xid, InputMode::Regions, false, {});
  ASSERT_TRUE(companion) << companion.error().full();
  X11Companion& c = **companion;
  const std::vector<PointRect> rects = {{4, 4, 20, 10}};
  struct Step {
    const char* name;
    InputMode mode;
    std::vector<ShapeRect> expected;
  };
  const std::vector<Step> steps = {
      {"whole", InputMode::Whole, {{0, 0, 200, 60}}},
      {"pass-through", InputMode::PassThrough, {}},
      {"regions waits for its rectangles", InputMode::Regions, {}},
  };
  for (const auto& s : steps) {
    c.set_input(s.mode);
    settle(c);
    EXPECT_EQ(input_shape(xid), s.expected) << s.name;
  }
  c.set_input_rects(rects, 2);
  settle(c);
  EXPECT_EQ(input_shape(xid), (std::vector<ShapeRect>{{8, 8, 32, 12}}));
}

TEST_F(X11OverlayCompanion, ShowingRestacksByLevelThenByOrder) {
  std::vector<std::shared_ptr<platform::PlatformWindow>> windows;
  std::vector<std::unique_ptr<X11Companion>> companions;
  for (int i = 0; i < 3; ++i) {
    windows.push_back(overlay_window());
    ASSERT_NE(windows.back(), nullptr);
    windows.back()->set_visible(true);
    auto companion =
        X11Companion::connect(static_cast<xcb_window_t>(windows.back()->id()), InputMode::PassThrough, false, {});
    ASSERT_TRUE(companion);
    companions.push_back(std::move(*companion));
  }
  X11Companion& a = *companions[0];
  X11Companion& b = *companions[1];
  X11Companion& c = *companions[2];
  const auto show = [&](X11Companion& overlay, std::uint8_t level) {
    overlay.show(level);
    settle(overlay);
  };
  show(a, 0);
  show(b, 1);
  show(a, 0);
  EXPECT_TRUE(above(b.window(), a.window())) << "a level-1 overlay stays above a level-0 one shown later";
  show(c, 1);
  EXPECT_TRUE(above(c.window(), b.window())) << "the last shown of a level is on top of it";
  EXPECT_TRUE(a.shown());
  c.stop();
  EXPECT_FALSE(c.shown());
  EXPECT_EQ(thread_overlay_stack().raise_order(), (std::vector{a.window(), b.window()}));
}

// The watcher's worker reports on its own thread and wakes the overlay each
// time; the test waits on those wakes.
struct CompanionReports {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  void wake() {
    {
      const std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  // Waits, woken by each report, until `done` holds; false after five seconds.
  bool until(const std::function<bool()>& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), done);
  }
};

TEST_F(X11OverlayCompanion, WatchesThePointerOverTheScreenOnlyWhileItsOverlayNeedsIt) {
  auto window = overlay_window();
  ASSERT_NE(window, nullptr);
  window->set_outer_position({100, 80});
  window->set_visible(true);
  auto reports = std::make_shared<CompanionReports>();
  auto companion = X11Companion::connect(static_cast<xcb_window_t>(window->id()), InputMode::Regions, false,
                                         [reports] { reports->wake(); });
  ASSERT_TRUE(companion) << companion.error().full();
  X11Companion& c = **companion;
  input_->move_to(0, 0);
  input_->sync();
  EXPECT_TRUE(c.needs_watcher());
  EXPECT_FALSE(c.watcher_runs()) << "hidden: nothing is watched";
  c.show(0);
  ASSERT_TRUE(c.watcher_runs());
  // Over the window (which takes no input outside its regions): the position
  // arrives relative to the window, in points at scale 2.
  std::optional<std::pair<float, float>> moved;
  const auto moved_to = [&](std::int16_t x, std::int16_t y) {
    input_->move_to(x, y);
    input_->sync();
    return reports->until([&] { return (moved = c.pointer_moved(2.0f)).has_value(); });
  };
  // The watcher stores the position before it reports it: the first wait may
  // find the position while the report is still on its way.
  ASSERT_TRUE(moved_to(130, 100));
  ASSERT_TRUE(reports->until([&] { return reports->count > 0; }));
  EXPECT_GT(reports->count, 0);
  EXPECT_EQ(*moved, (std::pair<float, float>{15.0f, 10.0f}));
  // The first position outside is reported, so the overlay sees the pointer leave.
  ASSERT_TRUE(moved_to(400, 300));
  EXPECT_EQ(*moved, (std::pair<float, float>{150.0f, 110.0f}));
  // A whole-window overlay hears the pointer itself; one that follows the pointer is watched again.
  c.set_input(InputMode::Whole);
  EXPECT_FALSE(c.watcher_runs());
  c.set_observe_pointer(true);
  EXPECT_TRUE(c.watcher_runs());
  c.stop();
  EXPECT_FALSE(c.watcher_runs());
}

}  // namespace
}  // namespace kelp::windows::overlay
