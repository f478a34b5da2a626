// A window's first drawn frame on a real X server (Xvfb). The window's first
// commit is made before the window exists, for the colour it is mapped with;
// its view is built for the blending the window then draws with, and what the
// view shows differently by the first drawn frame is drawn at rest there:
// nobody saw the earlier commit, so nothing animates away from it.
#include "kelp/windows/window/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/run.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec small_window(bool linear_output) {
  WindowSpec spec;
  spec.key = "main";
  spec.size = Points{200, 80};
  spec.min_size = Points{100, 80};
  spec.linear_output = linear_output;
  return spec;
}

// What each build of the view saw of the thread's blend flag.
struct Builds {
  std::vector<bool> blend;
};

// On white: a black box that is faint in the first build and solid after it,
// and a second black box that only later builds show, both with motion two
// seconds long.
runtime::RootView changing_view(std::shared_ptr<Builds> builds) {
  return [builds](el::StateRef) {
    builds->blend.push_back(el::color::srgb_blend_flag());
    const bool first = builds->blend.size() == 1;
    el::El root = el::El().key("app").padding(10).gap(10).background({1, 1, 1, 1}).align_items(el::item_align::start);
    root = std::move(root).child(
        el::El().key("faded").size(20, 20).background({0, 0, 0, 1}).opacity(first ? 0.2f : 1.0f).spring(2.0f, 0));
    if (!first) {
      root = std::move(root).child(el::El()
                                       .key("late")
                                       .size(20, 20)
                                       .background({0, 0, 0, 1})
                                       .presence({.enter_duration = 2.0f, .enter = {.opacity = 0}}));
    }
    return root;
  };
}

std::uint8_t red_at(const pixels::RgbaImage& shown, std::uint32_t x, std::uint32_t y) {
  return shown.pixels[(static_cast<std::size_t>(y) * shown.width + x) * 4];
}

TEST(WindowFirstFrame, TheFirstCommitBuildsTheViewForTheBlendingTheWindowDrawsWith) {
  for (const bool linear_output : {false, true}) {
    SCOPED_TRACE(linear_output);
    const auto builds = std::make_shared<Builds>();
    WindowRun run(small_window(linear_output), changing_view(builds));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->presented_frames() > 0; }));
    ASSERT_GE(builds->blend.size(), 2u) << "the view ran before the window existed and in its first frame";
    // Encoded values are blended where the window asks for linear output;
    // elsewhere its sRGB surface blends in linear light.
    EXPECT_EQ(builds->blend, std::vector<bool>(builds->blend.size(), linear_output));
  }
}

TEST(WindowFirstFrame, WhatChangedSinceTheCommitBeforeTheWindowExistedIsDrawnAtRest) {
  const auto builds = std::make_shared<Builds>();
  WindowRun run(small_window(false), changing_view(builds));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->presented_frames() > 0; }));
  WindowHost& host = *run.host();
  ASSERT_GE(builds->blend.size(), 2u);
  EXPECT_EQ(host.runtime().motion->store.running_count(), 0u) << "no motion runs after the first frame";
  EXPECT_FALSE(host.runtime().animating);
  const pixels::RgbaImage shown = testing::screenshot(*host.window());
  ASSERT_GE(shown.width, 70u);
  // The faded box at (10, 10) is solid, and the late one at (40, 10) is there.
  EXPECT_LT(red_at(shown, 20, 20), 20) << "the faded box shows at full opacity";
  EXPECT_LT(red_at(shown, 50, 20), 20) << "the late box shows without fading in";
  EXPECT_GT(red_at(shown, 80, 20), 235) << "beside them the window is white";
}

TEST(WindowFirstFrame, TheDeclarationHearsOnceOfItsWindowAndOnceThatItIsReady) {
  // What each callback saw when it ran: the key, and whether the window's
  // first frame had reached the screen by then.
  struct Heard {
    std::vector<std::string> created;
    std::vector<bool> ready_with_frame;
  };
  const auto heard = std::make_shared<Heard>();
  WindowSpec spec = small_window(false);
  spec.on_window_created = [heard](const std::shared_ptr<WindowShared>& shared, std::string_view key) {
    heard->created.emplace_back(key);
    EXPECT_FALSE(shared->launched.load());
  };
  spec.on_launch_ready = [heard](const std::shared_ptr<WindowShared>& shared) {
    heard->ready_with_frame.push_back(shared->first_frame.load());
  };
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  EXPECT_EQ(heard->created, std::vector<std::string>{"main"});
  EXPECT_EQ(heard->ready_with_frame, std::vector<bool>{true});
  // Hidden and shown again, the window launches no second time.
  WindowHost& host = *run.host();
  host.hide();
  LoopView view(run.loop());
  host.show(view);
  ASSERT_TRUE(run.until([&] { return host.visible() && host.idle() && !host.show_pending(); }));
  EXPECT_EQ(heard->created.size(), 1u);
  EXPECT_EQ(heard->ready_with_frame.size(), 1u);
}

}  // namespace
}  // namespace kelp::windows
