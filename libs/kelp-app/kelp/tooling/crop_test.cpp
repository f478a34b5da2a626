// A snapshot cut to one element, through headless runs: the element found by
// its key or key path (the visible one when a hidden one shares its key), its
// rectangle widened to whole device pixels and cut to the frame, the
// playground's stage as the default cut and the limit of the search, and the
// messages that end a run whose name cannot be used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

struct CropScene {};

float crop_stage_width = 20;

el::El placed(std::string key, float x, float y, float w, float h, el::Color c) {
  return el::El().key(std::move(key)).absolute(x, y, std::nullopt, std::nullopt).size(w, h).background(c);
}

// 40 × 30 points: elements at fractional, negative and distant places, a
// hidden twin before a visible one, and a playground stage with one element.
el::El crop_view(el::StateRef) {
  const el::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  el::El stage =
      el::El().key("playground-stage-7").absolute(0, 20, std::nullopt, std::nullopt).size(crop_stage_width, 10);
  stage = std::move(stage).child(placed("staged", 1, 1, 5, 5, blue));
  return el::El::group()
      .key("root")
      .size(40, 30)
      .child(placed("cut", 10.25f, 2, 20, 10, red))
      .child(placed("edge", -5, 14, 10, 4, red))
      .child(placed("gone", 100, 0, 10, 10, red))
      .child(el::El::group().key("hidden-side").child(placed("twin", 0, 0, 4, 4, red).hidden()))
      .child(el::El::group().key("shown-side").child(placed("twin", 30, 20, 6, 6, green)))
      .child(placed("outside", 30, 12, 4, 4, blue))
      .child(std::move(stage));
}

app::AppSpec crop_spec() {
  return {.title = "Crop",
          .view = crop_view,
          .initial_state = [] { return runtime::app_state(CropScene{}); },
          .geometry = {.width = 40, .height = 30}};
}

ToolingArgs snap_options(const std::filesystem::path& png, std::optional<std::string> key, bool playground,
                         bool whole_window) {
  ToolingArgs o;
  o.snap = png.string();
  o.scale = 2;
  o.crop_key = std::move(key);
  if (playground) o.playground = std::optional<std::string>();
  o.whole_window = whole_window;
  return o;
}

TEST(CropToElement, TheSnapshotCoversTheElementInWholePixels) {
  const base::testing::TempDir dir("kelp-crop");
  struct Case {
    const char* name;
    std::optional<std::string> key;
    bool playground, whole_window;
    float stage_width;
    std::uint32_t width, height;
    std::array<std::uint8_t, 4> corner;  // the cut's top-left pixel
  } cases[] = {
      // Laid out at x 10.25 .. 30.25, drawn on whole device pixels: 40 of them at scale 2.
      {"edges drawn between points", "cut", false, false, 20, 40, 20, {255, 0, 0, 255}},
      {"by key path", "kelp-frame/root/cut", false, false, 20, 40, 20, {255, 0, 0, 255}},
      {"partly left of the frame", "edge", false, false, 20, 10, 8, {255, 0, 0, 255}},
      {"the visible twin", "twin", false, false, 20, 12, 12, {0, 255, 0, 255}},
      {"the stage without a key", std::nullopt, true, false, 20, 40, 20, {255, 255, 255, 255}},
      {"a key on the stage", "staged", true, false, 20, 10, 10, {0, 0, 255, 255}},
      {"outside the stage with the whole window", "outside", true, true, 20, 8, 8, {0, 0, 255, 255}},
      {"a stage of zero width gives the whole frame", std::nullopt, true, false, 0, 80, 60, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    crop_stage_width = c.stage_width;
    const std::filesystem::path png = dir.path() / (std::string(c.name) + ".png");
    run(crop_spec(), snap_options(png, c.key, c.playground, c.whole_window), false);
    const pixels::RgbaImage shot = pixels::testing::read_png_or_fail(png);
    EXPECT_EQ(shot.width, c.width) << c.name;
    EXPECT_EQ(shot.height, c.height) << c.name;
    const bool coloured = c.corner[0] != 255 || c.corner[1] != 255;  // white: whatever the backdrop is
    if (coloured) {
      EXPECT_EQ(pixels::testing::pixel_at(shot, 1, 1), c.corner) << c.name;
    }
  }
  crop_stage_width = 20;
}

TEST(CropToElementDeathTest, NamesThatCannotBeUsedEndTheRun) {
  struct Case {
    const char* key;
    bool playground;
    const char* message;
  } cases[] = {
      {"nowhere", false, "--crop \"nowhere\": no element has that key or path\n"},
      {"gone", false, "--crop \"gone\": the element is empty or outside the frame\n"},
      {"outside", true,
       "--crop \"outside\": no element on the playground's stage has that key or path; --whole-window searches the "
       "whole window\n"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(run(crop_spec(), snap_options("never.png", c.key, c.playground, false), false),
                ::testing::ExitedWithCode(2), ::testing::EndsWith(c.message))
        << c.key;
}

}  // namespace
}  // namespace kelp::tooling::headless
