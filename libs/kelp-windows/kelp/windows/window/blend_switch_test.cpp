// A window whose handler switches its blending, on a real X server (Xvfb): the
// surface is configured again and the renderer draws in the other render
// format, so a half-transparent black square over white reads back from the
// server as half of linear light (sRGB 188) when the window blends in linear
// light and as half of the encoded values (sRGB 128) when it blends
// sRGB-encoded values; every frame of the switch reaches the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/frame_hooks.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

el::El half_black_over_white(el::StateRef) {
  return el::El::column()
      .key("white")
      .padding(20)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El().key("square").size(60, 60).background({0, 0, 0, 0.5f}));
}

// The square's red, green and blue as the server shows them.
std::array<int, 3> square_colour(const WindowHost& host) {
  const pixels::RgbaImage shown = testing::screenshot(*host.window());
  const std::size_t at = (std::size_t{50} * shown.width + 50) * 4;
  return {shown.pixels[at], shown.pixels[at + 1], shown.pixels[at + 2]};
}

TEST(WindowBlendSwitch, AHandlerSwitchesTheBlendingAndEveryFrameOfTheSwitchIsShown) {
  auto kinds = std::make_shared<std::vector<std::uint8_t>>();
  auto encoded = std::make_shared<bool>(false);
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo blending";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.present_callback = FrameHook{.report = [kinds](const FrameHookReport& r) { kinds->push_back(r.kind); }};
  spec.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>([encoded](el::HS, bool, el::Tx& tx) {
    *encoded = !*encoded;
    tx.srgb_blend = *encoded;
    return true;
  });
  WindowRun run(std::move(spec), half_black_over_white);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const auto near = [](std::array<int, 3> c, int grey) {
    return std::abs(c[0] - grey) <= 1 && c[0] == c[1] && c[1] == c[2];
  };
  ASSERT_TRUE(near(square_colour(host), 188)) << square_colour(host)[0];

  const struct {
    const char* blending;
    int grey;
  } switches[] = {{"sRGB-encoded values", 128}, {"linear light", 188}};
  for (const auto& s : switches) {
    kinds->clear();
    const std::uint64_t presented = host.presented_frames();
    ::testing::internal::CaptureStderr();
    LoopView view(run.loop());
    ASSERT_TRUE(host.activate(view, true));
    const bool shown = run.until([&] { return host.idle() && near(square_colour(host), s.grey); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown) << s.blending << ": " << square_colour(host)[0];
    EXPECT_EQ(err, "") << s.blending;
    // Frames were drawn, and none was skipped or left undrawn on the way.
    EXPECT_GT(host.presented_frames(), presented) << s.blending;
    EXPECT_EQ(std::count(kinds->begin(), kinds->end(), std::uint8_t{2}), 0) << s.blending;
    // The white around the square stays white in either blending.
    const pixels::RgbaImage image = testing::screenshot(*host.window());
    EXPECT_EQ(image.pixels[(std::size_t{10} * image.width + 10) * 4], 255) << s.blending;
  }
}

}  // namespace
}  // namespace kelp::windows
