// talvo --playground in a headless run: a story is found by the last part of
// its name and drawn on the stage, a name that matches no story ends the run
// with status 2 and the list of the stories there are, and the window's
// scenes are among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"

namespace talvo::main::playground_launch {

using main::testing::ProcessResult;
using main::testing::run_talvo;

TEST(PlaygroundLaunch, ALeafNameOpensItsStoryAndAnUnknownNameEndsTheRun) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("playground");
  const std::string found = (dir.path() / "primary.png").string();
  const ProcessResult opened = run_talvo({"--snap", found, "--playground", "Primary", "--scale", "1"}, home.env());
  ASSERT_EQ(opened.status, 0) << opened.err;
  const kelp::pixels::RgbaImage image = kelp::pixels::testing::read_png_or_fail(found);
  EXPECT_EQ(image.width, 1180u - 200 - 264 - 2) << "the snap takes the stage alone";
  const auto corner = kelp::pixels::testing::pixel_at(image, 0, 0);
  const auto middle = kelp::pixels::testing::pixel_at(image, image.width / 2, image.height / 2);
  EXPECT_NE(corner, middle) << "the button is drawn in the middle of the stage";

  const std::string missing = (dir.path() / "missing.png").string();
  const ProcessResult unknown = run_talvo({"--snap", missing, "--playground", "Nope"}, home.env());
  EXPECT_EQ(unknown.status, 2);
  const std::string said = main::testing::tooling_err(unknown.err);
  EXPECT_TRUE(said.starts_with("no story Nope in the playground; it has: Controls/Buttons/Primary, ")) << said;
  EXPECT_TRUE(said.ends_with(", dictation, snippets, words, settings, dark, dark-settings, dark-snippets, dark-words, "
                             "palette, dark-palette, report, dark-report, setup\n"))
      << "the window's scenes are stories too: " << said;
  EXPECT_FALSE(std::filesystem::exists(missing));

  const ProcessResult variant =
      run_talvo({"--snap", missing, "--playground", "Primary", "--variant", "2"}, home.env());
  EXPECT_EQ(variant.status, 2);
  EXPECT_EQ(main::testing::tooling_err(variant.err), "Controls/Buttons/Primary has no variants\n");
}

// The window's scenes are stories of its playground: a scene on the stage is
// drawn as the scene's own snapshot at the stage's size, in its own theme.
TEST(PlaygroundLaunch, AStagedSceneIsDrawnAsTheScenesSnapshot) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("playground-scenes");
  std::vector<kelp::pixels::RgbaImage> staged;
  for (const std::string scene : {"dictation", "dark"}) {
    const std::string on_stage = (dir.path() / (scene + "-staged.png")).string();
    const std::string alone = (dir.path() / (scene + ".png")).string();
    const ProcessResult opened = run_talvo({"--snap", on_stage, "--playground", scene, "--scale", "1"}, home.env());
    ASSERT_EQ(opened.status, 0) << opened.err;
    const ProcessResult snapped =
        run_talvo({"--snap", alone, "--scene", scene, "--size", "714x800", "--scale", "1"}, home.env());
    ASSERT_EQ(snapped.status, 0) << snapped.err;
    staged.push_back(kelp::pixels::testing::read_png_or_fail(on_stage));
    const kelp::pixels::RgbaImage expected = kelp::pixels::testing::read_png_or_fail(alone);
    EXPECT_EQ(staged.back().width, expected.width) << scene;
    ASSERT_EQ(staged.back().pixels.size(), expected.pixels.size()) << scene;
    std::size_t apart = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
      apart += std::abs(int{staged.back().pixels[i]} - int{expected.pixels[i]}) > 2 ? 1 : 0;
    EXPECT_EQ(apart, 0u) << scene << ": channels further apart than 2/255";
  }
  EXPECT_FALSE(staged[0].pixels == staged[1].pixels) << "the light and the dark scene differ";
}

// Tab from the story list puts the keyboard on the first control of the side
// column, the staged scene's Replay chip, which shows that by a tint of the
// accent colour over its whole box.
TEST(PlaygroundLaunch, TheControlTheKeyboardIsOnIsTintedWithTheAccent) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("playground-focus");
  std::ofstream(dir.path() / "tab.json") << R"([{"t":0.1,"type":"key","name":"Tab"}])";
  const auto replay_chip = [&](const std::vector<std::string>& more) {
    const std::string snap = (dir.path() / "chip.png").string();
    std::vector<std::string> args{"--snap", snap, "--playground", "dictation", "--whole-window", "--crop",
                                  "playground-trigger-r", "--theme", "light", "--scale", "1", "--at", "0.5"};
    args.insert(args.end(), more.begin(), more.end());
    const ProcessResult ran = run_talvo(args, home.env(), dir.path());
    EXPECT_EQ(ran.status, 0) << ran.err;
    return kelp::pixels::testing::read_png_or_fail(snap);
  };
  const kelp::pixels::RgbaImage resting = replay_chip({});
  const kelp::pixels::RgbaImage focused = replay_chip({"--script", "tab.json"});
  ASSERT_EQ(resting.width, focused.width);
  ASSERT_EQ(resting.height, focused.height);
  // Inside the chip, right of its label, where nothing but the box shows.
  const std::uint32_t x = resting.width - 12, y = resting.height / 2;
  const auto before = kelp::pixels::testing::pixel_at(resting, x, y);
  const auto after = kelp::pixels::testing::pixel_at(focused, x, y);
  EXPECT_GT(int{before[0]} - int{after[0]}, 15) << "the tint takes red out of the white box";
  EXPECT_GT(int{after[2]} - int{after[0]}, 15) << "and leaves it blue, as the accent is";
}

}  // namespace talvo::main::playground_launch
