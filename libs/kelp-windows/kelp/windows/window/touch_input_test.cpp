// Touch on a real X server (Xvfb), injected at the window host's seam as the
// platform's touch events (the virtual server has no touch device): a finger drags a
// list and a quick lift flings it on in the window's own frames; a pull past the top
// springs back; a tap that arrives as the window's own events presses the button.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/events.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/run.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// app (padding 8): list (180 x 100 at 8..108) > twelve rows of 30; a button "grow"
// below (8..188, 116..146) that notes its presses.
el::El touch_view(el::StateRef) {
  el::El rows = el::El::column().key("list").size(180, 100).scroll(el::ScrollKind::Plain);
  for (int i = 0; i < 12; ++i) {
    rows = std::move(rows).child(el::El::column()
                                     .key("row" + std::to_string(i))
                                     .size(180, 30)
                                     .background({0.2f, 0.3f + 0.05f * static_cast<float>(i), 0.6f, 1}));
  }
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(std::move(rows))
      .child(el::El()
                 .key("grow")
                 .label("Grow")
                 .size(180, 30)
                 .background({0.8f, 0.4f, 0.2f, 1})
                 .on_press([](TestState& s, el::Tx&) { s.heard.push_back("grow"); }));
}

WindowSpec touch_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo touch";
  spec.size = Points{220, 170};
  spec.min_size = Points{100, 80};
  return spec;
}

struct TouchFixture {
  WindowRun run{touch_spec(), touch_view};
  double now = 10.0;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  window_state::WindowState& rt() { return run.state(); }
  const commit::FlatNode* node(std::string_view key) {
    for (const commit::FlatNode& n : rt().nodes) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  commit::scroll_requests::ContainerScroll* list() {
    const commit::FlatNode* n = node("list");
    return n && rt().key_state.scroll_state ? rt().key_state.scroll_state(n->id) : nullptr;
  }
  // The window is at scale 1: window points are physical pixels.
  void touch(platform::TouchPhase phase, double x, double y) {
    run.host()->on_touch({.phase = phase, .id = 3, .x = x, .y = y}, now);
  }
  void drag(double x, double from_y, double dy, int steps, double dt) {
    for (int i = 1; i <= steps; ++i) {
      now += dt;
      touch(platform::TouchPhase::Moved, x, from_y + dy * i / steps);
    }
  }
};

TEST(WindowTouch, ATapThatArrivesAsTheWindowsEventsPressesTheButtonUnderIt) {
  TouchFixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  LoopView loop(f.run.loop());
  for (const platform::TouchPhase phase : {platform::TouchPhase::Started, platform::TouchPhase::Ended}) {
    f.run.host()->window_event(loop, f.run.host()->window()->id(),
                               WindowEvent{.payload = platform::WindowEvent{platform::Touch{
                                               .phase = phase, .id = 4, .x = 60, .y = 130}}});
  }
  const std::vector<std::string>& heard = f.rt().state_ref().as<TestState>().heard;
  EXPECT_TRUE(f.run.until([&] { return heard.size() == 1 && f.run.host()->idle(); }));
  EXPECT_EQ(f.list()->y.offset, 0.0);
}

TEST(WindowTouch, AQuickLiftFlingsTheListOnInTheWindowsFrames) {
  TouchFixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  ASSERT_NE(f.list(), nullptr);
  ASSERT_EQ(f.list()->y.max, 260.0);
  f.touch(platform::TouchPhase::Started, 60, 100);
  f.drag(60, 100, -40, 4, 0.02);  // 500 points per second upwards
  EXPECT_NEAR(f.list()->y.offset, 40.0, 1e-4);
  f.now += 0.02;
  f.touch(platform::TouchPhase::Ended, 60, 60);
  ASSERT_TRUE(f.run.until([&] { return f.list()->y.offset > 150.0 && f.run.host()->idle(); }))
      << f.list()->y.offset;
  EXPECT_LE(f.list()->y.offset, 260.0);
}

TEST(WindowTouch, APullPastTheTopSpringsBackOnceTheFingerLifts) {
  TouchFixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.touch(platform::TouchPhase::Started, 60, 20);
  f.drag(60, 20, 100, 10, 0.01);
  // 0.55 x 100 / (1 + 0.55 x 100 / 300): about 46.5 points past the top.
  EXPECT_NEAR(f.list()->y.offset, -46.479, 1e-3);
  f.now += 0.3;
  f.touch(platform::TouchPhase::Ended, 60, 120);
  ASSERT_TRUE(f.run.until([&] { return f.list()->y.offset == 0.0 && f.run.host()->idle(); })) << f.list()->y.offset;
}

TEST(WindowTouch, AWindowResizedUnderTheFingerDropsItsDrag) {
  TouchFixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.touch(platform::TouchPhase::Started, 60, 100);
  f.drag(60, 100, -40, 4, 0.02);
  ASSERT_NEAR(f.list()->y.offset, 40.0, 1e-4);
  // The window grows while the finger is down: the points it measured from
  // are gone, and the rest of its drag moves nothing.
  f.run.host()->window()->request_inner_size(platform::PhysicalSize{260, 200});
  ASSERT_TRUE(f.run.until([&] {
    return f.run.host()->window()->inner_size() == platform::PhysicalSize{260, 200} && f.run.host()->idle();
  }));
  const double after_resize = f.list()->y.offset;
  f.drag(60, 60, -40, 4, 0.02);
  f.now += 0.02;
  f.touch(platform::TouchPhase::Ended, 60, 20);
  ASSERT_TRUE(f.run.until([&] { return f.run.host()->idle(); }));
  EXPECT_EQ(f.list()->y.offset, after_resize);
  EXPECT_LT(f.list()->y.offset, 41.0) << "no fling follows the dropped drag";
}

}  // namespace
}  // namespace kelp::windows
