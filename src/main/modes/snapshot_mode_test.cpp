// A snapshot of one of the main window's scenes, taken by `talvo --snap
// --scene NAME`, holds the pixels the real window shows in that state: the
// real program's window on an X server of the test's own, brought there as a
// user brings it (the theme chosen in an earlier run, the window opened on a
// desktop with a tray, the page's key), read back from the server, in the
// light and the dark theme.
#include <signal.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "dbus_layer/testing/stand_in_watcher.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/xvfb.h"
#include "talvo_build_paths.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using Pixels = kelp::pixels::RgbaImage;

constexpr std::uint32_t kControlKeysym = 0xffe3;

struct Apart {
  std::size_t pixels = 0;
  int largest = 0;  // of one channel, out of 255
};

// The pixels of `a` and `b` of which a channel is more than 2/255 apart.
Apart pixels_apart(const Pixels& a, const Pixels& b) {
  Apart apart;
  for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}));
    apart.largest = std::max(apart.largest, worst);
    apart.pixels += worst > 2 ? 1 : 0;
  }
  return apart;
}

struct SceneInWindow {
  const char* scene;
  history::Theme theme;                   // chosen in an earlier run
  std::optional<std::uint32_t> page_key;  // pressed with Control on the Dictation page
  const char* typed = "";                 // typed after it
  bool setup_done = true;                 // in an earlier run; else this is the first start
};

class SnapshotMode : public ::testing::TestWithParam<SceneInWindow> {
 protected:
  // A screen that holds the window with room beside it for the pointer.
  void SetUp() override { ASSERT_EQ(xvfb_.start("1280x1024x24"), "") << "the test needs its own X server"; }

  fixtures::Xvfb xvfb_;
};

TEST_P(SnapshotMode, TheSceneHoldsThePixelsOfTheWindowInItsState) {
  const SceneInWindow c = GetParam();
  const testing::SignedOutHome home(c.theme, c.setup_done);
  const base::testing::TempDir dir("talvo-snap");
  const testing::ProcessResult made =
      testing::run_talvo({"--snap", "scene.png", "--scene", c.scene, "--scale", "1", "--at", "2"}, home.env(), dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const Pixels snap = kelp::pixels::testing::read_png_or_fail(dir.path() / "scene.png");

  // A desktop with a tray, where --inspect opens the window at once.
  const dbus_layer::fixtures::StandInWatcher tray(dbus_layer::fixtures::StandInWatcher::Host::registered);
  testing::TalvoProcess app({"--inspect"}, home.env());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* x = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(testing::eventually([&] { return (window = testing::find_main_window(x, input.root())) != XCB_NONE; }));
  // The pointer rests beside the window, where it lights up nothing.
  input.move_to(1270, 1010);
  input.sync();
  const Pixels first = testing::settled_image(x, window);
  if (c.page_key) {
    input.key(kControlKeysym, true);
    input.tap(*c.page_key);
    input.key(kControlKeysym, false);
    for (const char* ch = c.typed; *ch != '\0'; ++ch) input.tap(static_cast<std::uint32_t>(*ch));
    input.sync();
    ASSERT_TRUE(testing::eventually([&] { return testing::window_image(x, window).pixels != first.pixels; }))
        << "the page changed";
  }
  const Pixels shown = testing::settled_image(x, window);
  app.signal(SIGTERM);
  (void)app.finish(30s);

  ASSERT_EQ(snap.width, shown.width);
  ASSERT_EQ(snap.height, shown.height);
  const Apart apart = pixels_apart(snap, shown);
  EXPECT_EQ(apart.pixels, 0u) << c.scene << ": the largest difference is " << apart.largest << "/255";
  if (apart.pixels > 0) {
    // Both images beside the build, for a look.
    const std::filesystem::path out = std::filesystem::path(TALVO_BINARY_DIR) / "talvo-snapshots";
    std::filesystem::create_directories(out);
    (void)kelp::pixels::testing::write_png(out / (std::string(c.scene) + "_snapshot.png"), snap);
    (void)kelp::pixels::testing::write_png(out / (std::string(c.scene) + "_window.png"), shown);
  }
}

// The scenes run as three suites, which CTest starts side by side: each case
// starts a window and a snapshot run of its own.
const auto snapshot_scene_name = [](const ::testing::TestParamInfo<SceneInWindow>& info) {
  std::string name;
  for (const char ch : std::string(info.param.scene)) name += ch == '-' ? '_' : ch;
  return name;
};

INSTANTIATE_TEST_SUITE_P(LightPages, SnapshotMode,
                         ::testing::Values(SceneInWindow{"dictation", history::Theme::light, std::nullopt},
                                           SceneInWindow{"snippets", history::Theme::light, '3'},
                                           SceneInWindow{"words", history::Theme::light, '4'},
                                           SceneInWindow{"settings", history::Theme::light, '2'}),
                         snapshot_scene_name);
INSTANTIATE_TEST_SUITE_P(DarkPages, SnapshotMode,
                         ::testing::Values(SceneInWindow{"dark", history::Theme::dark, std::nullopt},
                                           SceneInWindow{"dark-snippets", history::Theme::dark, '3'},
                                           SceneInWindow{"dark-words", history::Theme::dark, '4'},
                                           SceneInWindow{"dark-settings", history::Theme::dark, '2'}),
                         snapshot_scene_name);
INSTANTIATE_TEST_SUITE_P(OverPages, SnapshotMode,
                         ::testing::Values(SceneInWindow{"palette", history::Theme::light, 'k', "rail"},
                                           SceneInWindow{"dark-palette", history::Theme::dark, 'k', "rail"},
                                           SceneInWindow{"setup", history::Theme::light, std::nullopt, "", false}),
                         snapshot_scene_name);

}  // namespace
}  // namespace talvo::main
