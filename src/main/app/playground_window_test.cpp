// kelp's playground in the real application's main window on an X server of
// the test's own: its shortcut opens it over the window, a click on a story
// row stages that story, and dragging the story list's edge saves its width
// to prefs.json. What the window shows is read back from the server's pixels
// and compared with golden frames of the window, the story list and the stage.
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/testing/data_home.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/xvfb.h"
#include "talvo_build_paths.h"

namespace talvo::main::playground_window {

using namespace std::chrono_literals;

constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kShift = 0xffe1;
constexpr int kWidth = 1180, kHeight = 800;

using main::testing::eventually;
using main::testing::find_main_window;

// The window's pixels as an opaque RGBA image, read in bands of rows (one
// reply for the whole window would pass the server's request limit).
kelp::pixels::RgbaImage window_image(xcb_connection_t* c, xcb_window_t window) {
  constexpr int kBand = 64;
  kelp::pixels::RgbaImage out{.width = kWidth, .height = kHeight, .pixels = {}};
  out.pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int top = 0; top < kHeight; top += kBand) {
    const int rows = std::min(kBand, kHeight - top);
    const platform::ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<std::int16_t>(top), kWidth,
                      static_cast<std::uint16_t>(rows), ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < kWidth * rows * 4) return {};
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    for (int i = 0; i < kWidth * rows; ++i) {
      out.pixels.insert(out.pixels.end(), {bgrx[i * 4 + 2], bgrx[i * 4 + 1], bgrx[i * 4], 255});
    }
  }
  return out;
}

// The window as it stays: two reads a moment apart that agree.
kelp::pixels::RgbaImage settled(xcb_connection_t* c, xcb_window_t window) {
  kelp::pixels::RgbaImage last = window_image(c, window);
  eventually([&] {
    std::this_thread::sleep_for(150ms);
    kelp::pixels::RgbaImage now = window_image(c, window);
    const bool same = !now.pixels.empty() && now.pixels == last.pixels;
    last = std::move(now);
    return same;
  });
  return last;
}

kelp::pixels::RgbaImage cut(const kelp::pixels::RgbaImage& image, int x, int width) {
  kelp::pixels::RgbaImage out{.width = static_cast<std::uint32_t>(width), .height = image.height, .pixels = {}};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>((y * image.width + x) * 4);
    out.pixels.insert(out.pixels.end(), row, row + width * 4);
  }
  return out;
}

void expect_golden(const kelp::pixels::RgbaImage& image, const std::string& name) {
  kelp::pixels::testing::expect_golden(image, std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens", name,
                                       std::string(TALVO_BINARY_DIR) + "/talvo-goldens");
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An X server of the test's own whose screen holds the whole window.
class PlaygroundWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(xvfb_.start("1280x1024x24"), "") << "the test needs its own X server"; }
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}, {"KELP_PREFS_DIR", prefs_dir().string()}};
  }
  std::filesystem::path prefs_dir() const { return home_.root() / "prefs"; }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
};

TEST_F(PlaygroundWindow, TheShortcutOpensItAndAClickStagesAStory) {
  main::testing::write_finished_setup(home_.data_dir());
  main::testing::TalvoProcess app({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root())) != XCB_NONE; }));
  const kelp::pixels::RgbaImage main_window = settled(c, window);

  // Ctrl+Alt+Shift+P opens the playground at the first story of its list.
  input.move_to(900, 600);
  for (const std::uint32_t k : {kControl, kAlt, kShift}) input.key(k, true);
  input.tap('p');
  for (const std::uint32_t k : {kShift, kAlt, kControl}) input.key(k, false);
  input.sync();
  ASSERT_FALSE(main_window.pixels.empty()) << "the window can be read";
  ASSERT_TRUE(eventually([&] { return window_image(c, window).pixels != main_window.pixels; })) << "the playground shows";
  const kelp::pixels::RgbaImage opened = settled(c, window);

  // A click on the story row "Danger" (Controls, Buttons, then Primary, Neutral, Danger) stages it.
  input.move_to(80, 198);
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(eventually([&] { return window_image(c, window).pixels != opened.pixels; })) << "the story changed";
  const kelp::pixels::RgbaImage staged = settled(c, window);
  expect_golden(staged, "playground_danger_dark_1x");
  expect_golden(cut(staged, 0, 200), "playground_sidebar_dark_1x");
  expect_golden(cut(staged, 201, kWidth - 200 - 264 - 2), "playground_stage_dark_1x");

  // Dragging the story list's edge 60 points to the right widens it and saves the width.
  input.move_to(200, 400);
  input.button(1, true);
  for (int x = 210; x <= 260; x += 10) input.move_to(static_cast<std::int16_t>(x), 400);
  input.button(1, false);
  input.sync();
  const std::filesystem::path prefs = prefs_dir() / "Talvo" / "prefs.json";
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(prefs); })) << "the width was saved";
  EXPECT_EQ(read(prefs), "{\n  \"playground_sidebar_w\": 260.0\n}");

  app.signal(SIGTERM);
  (void)app.finish(30s);
}

}  // namespace talvo::main::playground_window
