// kelp's playground in the real application's main window on an X server of
// the test's own: its shortcut opens it over the window, a click on a story
// row stages that story, and dragging the story list's edge saves its width
// to the application's prefs.json. What the window shows is read back from the server's pixels
// and compared with golden frames of the window, the story list and the stage,
// at device scale 1 and 2 (the server's Xft.dpi).
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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
constexpr int kWidth = 1180;  // points

using main::testing::eventually;
using main::testing::find_main_window;
using main::testing::window_image;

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

// An X server of the test's own whose screen holds the whole window, at the
// device scale the test's parameter names: the root's Xft.dpi is 96 a scale
// step, set before the program starts.
class PlaygroundWindow : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int scale = GetParam();
    const std::string screen = std::to_string(1280 * scale) + "x" + std::to_string(1024 * scale) + "x24";
    ASSERT_EQ(xvfb_.start(screen), "") << "the test needs its own X server";
    if (scale == 1) return;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr),
                                                                         xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(c.get()), 0);
    const std::string resources = "Xft.dpi:\t" + std::to_string(96 * scale) + "\n";
    const xcb_void_cookie_t set = xcb_change_property_checked(
        c.get(), XCB_PROP_MODE_REPLACE, xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root,
        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
    const std::unique_ptr<xcb_generic_error_t, void (*)(void*)> error(xcb_request_check(c.get(), set), std::free);
    ASSERT_EQ(error, nullptr) << "the server takes the dpi";
  }
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}, {"XDG_CONFIG_HOME", config_dir().string()},
            {"KELP_PREFS_DIR", std::nullopt}};
  }
  // The framework's config folder.
  std::filesystem::path config_dir() const { return home_.root() / "config"; }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
};

TEST_P(PlaygroundWindow, TheShortcutOpensItAndAClickStagesAStory) {
  const int scale = GetParam();
  const std::string suffix = "_dark_" + std::to_string(scale) + "x";
  // A point of the window on the screen, in pixels.
  const auto at = [scale](int points) { return static_cast<std::int16_t>(points * scale); };
  main::testing::write_finished_setup(home_.data_dir());
  main::testing::TalvoProcess app({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root(), scale)) != XCB_NONE; }));
  const kelp::pixels::RgbaImage main_window = main::testing::settled_image(c, window, scale);

  // Ctrl+Alt+Shift+P opens the playground at the first story of its list.
  input.move_to(at(900), at(600));
  for (const std::uint32_t k : {kControl, kAlt, kShift}) input.key(k, true);
  input.tap('p');
  for (const std::uint32_t k : {kShift, kAlt, kControl}) input.key(k, false);
  input.sync();
  ASSERT_FALSE(main_window.pixels.empty()) << "the window can be read";
  ASSERT_TRUE(eventually([&] { return window_image(c, window, scale).pixels != main_window.pixels; }))
      << "the playground shows";
  const kelp::pixels::RgbaImage opened = main::testing::settled_image(c, window, scale);

  // A click on the story row "Danger" (Controls, Buttons, then Primary, Neutral, Danger) stages it.
  input.move_to(at(80), at(198));
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(eventually([&] { return window_image(c, window, scale).pixels != opened.pixels; })) << "the story changed";
  const kelp::pixels::RgbaImage staged = main::testing::settled_image(c, window, scale);
  expect_golden(staged, "playground_danger" + suffix);
  expect_golden(cut(staged, 0, at(200)), "playground_sidebar" + suffix);
  expect_golden(cut(staged, at(201), at(kWidth - 200 - 264 - 2)), "playground_stage" + suffix);

  // Dragging the story list's edge 60 points to the right widens it and saves the width.
  input.move_to(at(200), at(400));
  input.button(1, true);
  for (int x = 210; x <= 260; x += 10) input.move_to(at(x), at(400));
  input.button(1, false);
  input.sync();
  // Without KELP_PREFS_DIR the file is in the folder of the application's id in the config folder.
  const std::filesystem::path prefs = config_dir() / "app.talvo.Talvo" / "prefs.json";
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(prefs); })) << "the width was saved";
  EXPECT_EQ(read(prefs), "{\n  \"playground_sidebar_w\": 260.0\n}");

  app.signal(SIGTERM);
  (void)app.finish(30s);
}

// The stage area of the window's image: its columns from the story list's
// divider on to the side column's.
kelp::pixels::RgbaImage stage_of(const kelp::pixels::RgbaImage& image, int scale) {
  return cut(image, 201 * scale, (kWidth - 200 - 264 - 2) * scale);
}

// The columns of `image` from `x` on that hold something else than the
// stage's background (its top left pixel).
int first_drawn_column(const kelp::pixels::RgbaImage& image) {
  const auto background = kelp::pixels::testing::pixel_at(image, 0, 0);
  for (std::uint32_t x = 0; x < image.width; ++x)
    for (std::uint32_t y = 0; y < image.height; ++y)
      if (kelp::pixels::testing::pixel_at(image, x, y) != background) return static_cast<int>(x);
  return -1;
}

int last_drawn_column(const kelp::pixels::RgbaImage& image) {
  const auto background = kelp::pixels::testing::pixel_at(image, 0, 0);
  for (std::uint32_t x = image.width; x-- > 0;)
    for (std::uint32_t y = 0; y < image.height; ++y)
      if (kelp::pixels::testing::pixel_at(image, x, y) != background) return static_cast<int>(x);
  return -1;
}

// A story wider than the stage starts at its left edge, with its margin, and
// the wheel scrolls it to its right end, where its margin shows too: nothing
// of it is out of reach.
TEST_P(PlaygroundWindow, AStoryWiderThanTheStageScrollsToBothItsEnds) {
  const int scale = GetParam();
  const auto at = [scale](int points) { return static_cast<std::int16_t>(points * scale); };
  main::testing::write_finished_setup(home_.data_dir());
  main::testing::TalvoProcess app({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root(), scale)) != XCB_NONE; }));
  const kelp::pixels::RgbaImage main_window = main::testing::settled_image(c, window, scale);
  input.move_to(at(900), at(600));
  for (const std::uint32_t k : {kControl, kAlt, kShift}) input.key(k, true);
  input.tap('p');
  for (const std::uint32_t k : {kShift, kAlt, kControl}) input.key(k, false);
  input.sync();
  ASSERT_TRUE(eventually([&] { return window_image(c, window, scale).pixels != main_window.pixels; }));
  const kelp::pixels::RgbaImage opened = main::testing::settled_image(c, window, scale);

  // The story row "Push buttons", below Danger.
  input.move_to(at(80), at(226));
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(eventually([&] { return window_image(c, window, scale).pixels != opened.pixels; }));
  const kelp::pixels::RgbaImage start = stage_of(main::testing::settled_image(c, window, scale), scale);
  // Its first control sits behind the story's margin; its last runs past the stage.
  EXPECT_GE(first_drawn_column(start), 24 * scale);
  EXPECT_EQ(last_drawn_column(start), static_cast<int>(start.width) - 1);

  // The wheel's right turns, over the stage, until the story moves no further.
  input.move_to(at(560), at(400));
  kelp::pixels::RgbaImage end = start;
  for (int turn = 0; turn < 40; ++turn) {
    input.button(7, true);
    input.button(7, false);
    input.sync();
    const kelp::pixels::RgbaImage now = stage_of(main::testing::settled_image(c, window, scale), scale);
    if (turn > 0 && now.pixels == end.pixels) break;
    end = now;
  }
  EXPECT_NE(end.pixels, start.pixels) << "the story scrolled";
  // At its right end the story's margin shows beyond its last control, and
  // its first control has gone past the stage's left edge.
  EXPECT_LE(last_drawn_column(end), static_cast<int>(end.width) - 1 - 24 * scale);
  EXPECT_EQ(first_drawn_column(end), 0);

  app.signal(SIGTERM);
  (void)app.finish(30s);
}

// Opens the playground with its shortcut over a settled main window and
// answers what it shows once it has settled, the pointer resting on the stage.
kelp::pixels::RgbaImage open_playground(kelp::platform::testing::FakeInput& input, xcb_window_t window, int scale) {
  xcb_connection_t* c = input.connection();
  const kelp::pixels::RgbaImage main_window = main::testing::settled_image(c, window, scale);
  input.move_to(static_cast<std::int16_t>(900 * scale), static_cast<std::int16_t>(600 * scale));
  for (const std::uint32_t k : {kControl, kAlt, kShift}) input.key(k, true);
  input.tap('p');
  for (const std::uint32_t k : {kShift, kAlt, kControl}) input.key(k, false);
  input.sync();
  EXPECT_TRUE(eventually([&] { return window_image(c, window, scale).pixels != main_window.pixels; }))
      << "the playground shows";
  return main::testing::settled_image(c, window, scale);
}

// A group closed in the story list stays closed when the application starts
// again: the list it left is kept in prefs.json, and the playground opened in
// the new run shows the list as it was left.
TEST_P(PlaygroundWindow, AGroupClosedInTheStoryListIsClosedInTheNextRun) {
  const int scale = GetParam();
  const auto at = [scale](int points) { return static_cast<std::int16_t>(points * scale); };
  main::testing::write_finished_setup(home_.data_dir());
  const std::filesystem::path prefs = config_dir() / "app.talvo.Talvo" / "prefs.json";
  kelp::pixels::RgbaImage left;
  kelp::pixels::RgbaImage at_first;
  {
    main::testing::TalvoProcess app({}, env());
    kelp::platform::testing::FakeInput input;
    xcb_connection_t* c = input.connection();
    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root(), scale)) != XCB_NONE; }));
    at_first = cut(open_playground(input, window, scale), 0, at(200));
    // The group row "Buttons", under "Controls", closes the group; the pointer then leaves the list.
    input.move_to(at(80), at(114));
    input.button(1, true);
    input.button(1, false);
    input.move_to(at(900), at(600));
    input.sync();
    ASSERT_TRUE(eventually([&] { return cut(window_image(c, window, scale), 0, at(200)).pixels != at_first.pixels; }))
        << "the group closed";
    left = cut(main::testing::settled_image(c, window, scale), 0, at(200));
    const std::string kept = "{\n  \"playground_groups\": [\n    \"Controls/Buttons\"\n  ]\n}";
    EXPECT_TRUE(eventually([&] { return read(prefs) == kept; })) << read(prefs);
    app.signal(SIGTERM);
    (void)app.finish(30s);
  }
  main::testing::TalvoProcess again({}, env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = find_main_window(c, input.root(), scale)) != XCB_NONE; }));
  const kelp::pixels::RgbaImage reopened = cut(open_playground(input, window, scale), 0, at(200));
  EXPECT_EQ(reopened.pixels, left.pixels) << "the list shows the group closed";
  EXPECT_NE(reopened.pixels, at_first.pixels);
  again.signal(SIGTERM);
  (void)again.finish(30s);
}

INSTANTIATE_TEST_SUITE_P(DeviceScales, PlaygroundWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x"; });

}  // namespace talvo::main::playground_window
