// The playground's blending story in the real application's main window on an X
// server of the test's own, staged from the playground's story list: a press on its white panel switches the window
// between blending in linear light and blending on sRGB-encoded values, and the
// half-transparent black square over the panel reads back from the server as
// each blending predicts: half of linear light (sRGB 188), then half of the
// encoded values (sRGB 128), then 188 again.
#include <xcb/xcb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/testing/data_home.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/xvfb.h"

namespace talvo::main::playground_blend {
namespace {

using namespace std::chrono_literals;
using main::testing::eventually;

constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kShift = 0xffe1;

struct Box {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
};

// The first square of 120 x 120 pixels on the stage, between the story list
// and the side column, whose every pixel is a grey (red, green and blue equal)
// between `low` and `high`.
std::optional<Box> grey_square(const kelp::pixels::RgbaImage& image, int low, int high) {
  constexpr std::uint32_t kStageLeft = 201, kStageRight = 914, kSide = 120;
  const auto grey = [&](std::uint32_t x, std::uint32_t y) {
    const auto p = kelp::pixels::testing::pixel_at(image, x, y);
    return p[0] == p[1] && p[1] == p[2] && p[0] >= low && p[0] <= high;
  };
  const auto filled = [&](std::uint32_t x0, std::uint32_t y0) {
    for (std::uint32_t y = y0; y < y0 + kSide; ++y)
      for (std::uint32_t x = x0; x < x0 + kSide; ++x)
        if (!grey(x, y)) return false;
    return true;
  };
  for (std::uint32_t y = 0; y + kSide <= image.height; ++y) {
    for (std::uint32_t x = kStageLeft; x + kSide <= std::min(kStageRight, image.width); ++x) {
      if (grey(x, y) && filled(x, y)) return Box{x, y, x + kSide, y + kSide};
    }
  }
  return std::nullopt;
}

// The square's grey where the window blends in linear light, and where it
// blends the encoded values.
constexpr int kLinearLow = 187, kLinearHigh = 188, kEncodedLow = 127, kEncodedHigh = 128;

TEST(PlaygroundBlend, APressSwitchesTheWindowBetweenItsTwoBlendings) {
  fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start("1280x1024x24"), "") << "the test needs its own X server";
  base::testing::DataHome home;
  main::testing::write_finished_setup(home.data_dir());
  main::testing::TalvoProcess app({}, {{"XAUTHORITY", (home.root() / "Xauthority").string()},
                                       {"TALVO_API_URL", "http://127.0.0.1:9"},
                                       {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                       {"TALVO_CLERK_CLIENT_ID", "talvo-test"},
                                       {"XDG_CONFIG_HOME", (home.root() / "config").string()},
                                       {"KELP_PREFS_DIR", std::nullopt}});
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = main::testing::find_main_window(c, input.root())) != XCB_NONE; }));
  // Ctrl+Alt+Shift+P opens the playground; "/" and a word filter its story
  // list down to the story, whose row, under its group's, stages it.
  const kelp::pixels::RgbaImage main_window = main::testing::settled_image(c, window);
  input.move_to(900, 600);
  for (const std::uint32_t k : {kControl, kAlt, kShift}) input.key(k, true);
  input.tap('p');
  for (const std::uint32_t k : {kShift, kAlt, kControl}) input.key(k, false);
  input.sync();
  ASSERT_TRUE(eventually([&] { return main::testing::window_image(c, window).pixels != main_window.pixels; }));
  const kelp::pixels::RgbaImage opened = main::testing::settled_image(c, window);
  input.tap('/');
  for (const char ch : std::string("blending")) input.tap(static_cast<std::uint32_t>(ch));
  input.sync();
  ASSERT_TRUE(eventually([&] { return main::testing::window_image(c, window).pixels != opened.pixels; }));
  static_cast<void>(main::testing::settled_image(c, window));
  input.move_to(80, 114);
  input.button(1, true);
  input.button(1, false);
  input.move_to(900, 700);
  input.sync();

  // The square of 120 points, half black over white, blended in linear light.
  std::optional<Box> square;
  ASSERT_TRUE(eventually([&] {
    square = grey_square(main::testing::window_image(c, window, 1), kLinearLow, kLinearHigh);
    return square.has_value();
  })) << "the story shows its square";
  const Box linear = *square;
  // The panel's white margin around the square takes the press.
  const auto press_panel = [&] {
    input.move_to(static_cast<std::int16_t>(linear.x0 - 30), static_cast<std::int16_t>(linear.y0 - 30));
    input.button(1, true);
    input.button(1, false);
    input.sync();
  };

  const struct {
    const char* blending;
    int low, high;
  } switches[] = {{"sRGB-encoded values", kEncodedLow, kEncodedHigh}, {"linear light", kLinearLow, kLinearHigh}};
  for (const auto& s : switches) {
    press_panel();
    std::optional<Box> now;
    EXPECT_TRUE(eventually([&] {
      now = grey_square(main::testing::window_image(c, window, 1), s.low, s.high);
      return now && now->x0 == linear.x0 && now->y0 == linear.y0;
    })) << "the square blended in " << s.blending;
    // The white around it stays white in either blending.
    const auto white = kelp::pixels::testing::pixel_at(main::testing::window_image(c, window, 1), linear.x0 - 10,
                                                       linear.y0 - 10);
    EXPECT_EQ(white, (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << s.blending;
  }

  app.signal(SIGTERM);
  const main::testing::ProcessResult ran = app.finish(30s);
  // Every switch reached the surface: none was refused.
  EXPECT_EQ(ran.err.find("could not reconfigure a surface"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.err.find("refused its configuration"), std::string::npos) << ran.err;
}

}  // namespace
}  // namespace talvo::main::playground_blend
