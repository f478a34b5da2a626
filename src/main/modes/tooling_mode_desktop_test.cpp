// `talvo --desktop` shows the main window and the dictation pill at once on
// a virtual desktop composed on the GPU: each placed window prints its
// placement, a click raises and focuses the window it lands on, keys go to
// the key window, and the keycap captions and press ripples are drawn over
// the composed frame.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"

namespace talvo::main {
namespace {

using Pixels = kelp::pixels::RgbaImage;

// A 1600 x 1100 backdrop of soft gradients.
Pixels backdrop() {
  Pixels image{.width = 1600, .height = 1100};
  image.pixels.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      for (const std::uint32_t c : {40 + 60 * x / image.width, 70 + 80 * y / image.height,
                                    140 + 90 * (x + y) / (image.width + image.height), 255u})
        image.pixels.push_back(static_cast<std::uint8_t>(c));
  return image;
}

TEST(ToolingModeDesktop, TwoWindowsWithCaptionsAndRipplesAreComposedOnTheBackdrop) {
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  // A click on the main window's Snippets tab makes it the key window, the
  // Settings shortcut goes to it, and a press on the pill's empty corner
  // makes the pill the key window (the main window's shadow shrinks).
  std::ofstream(dir.path() / "desk.json") << R"([{"t":0.1,"key":"nav-Snippets"},
      {"t":0.3,"type":"key","name":"4","cmd":true},
      {"t":0.5,"x":600,"y":970}])";
  const testing::ProcessResult made = testing::run_talvo(
      {"--snap", "desk.png", "--desktop", "backdrop.png", "--scale", "1", "--theme", "light", "--script", "desk.json",
       "--keys", "--pointer", "--at", "0.55"},
      {}, dir.path(), std::chrono::seconds(180));
  ASSERT_EQ(made.status, 0) << made.err;
  // The main window centred on the desktop, which is the backdrop's size, and
  // the pill 28 points above its bottom edge.
  EXPECT_EQ(made.out,
            "kelp-placed {\"display\":1,\"frame\":[210.0,150.0,1180.0,800.0],\"t\":0.0,\"window\":\"main\"}\n"
            "kelp-placed {\"display\":1,\"frame\":[580.0,960.0,440.0,112.0],\"t\":0.0,\"window\":\"pill\"}\n");
  EXPECT_NE(made.err.find("kelp: desktop of 2 windows, 34 frames in "), std::string::npos) << made.err;
  kelp::pixels::testing::expect_golden(kelp::pixels::testing::read_png_or_fail(dir.path() / "desk.png"),
                                       std::string(TALVO_SOURCE_DIR) + "/src/main/modes/goldens", "desktop_two_windows",
                                       std::string(TALVO_BINARY_DIR) + "/golden-output");
}

TEST(ToolingModeDesktop, OptionsTheRunCannotTakeEndItWithTheirReason) {
  const base::testing::TempDir dir("talvo-desktop");
  ASSERT_TRUE(kelp::pixels::testing::write_png(dir.path() / "backdrop.png", backdrop()));
  std::ofstream(dir.path() / "nowhere.json") << R"([{"t":0.1,"key":"no-such-key"}])";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--desktop", "backdrop.png", "--list-scenes"}, "--list-scenes lists one window's scenes; drop --desktop"},
      {{"--desktop", "missing.png", "--snap", "x.png"}, "missing.png: No such file or directory"},
      {{"--desktop", "backdrop.png", "--size", "20000x100", "--scale", "1", "--snap", "x.png"},
       "--desktop: the output, 20000x100 points at --scale 1, must be 1 to "},
      {{"--desktop", "backdrop.png", "--script", "nowhere.json", "--snap", "x.png"},
       "script: no element with key no-such-key in a visible window"},
  };
  for (const auto& c : cases) {
    const testing::ProcessResult ran = testing::run_talvo(c.args, {}, dir.path(), std::chrono::seconds(120));
    EXPECT_EQ(ran.status, 2) << c.message;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
  }
}

}  // namespace
}  // namespace talvo::main
