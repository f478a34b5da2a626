// The headless run of a window: its scenes listed, and its frame drawn on the
// GPU without a display and written as a PNG snapshot that reads back as the
// window's pixels.
#include "kelp/tooling/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::tooling::headless {
namespace {

struct Tiles {
  bool swapped = false;
};

// Two halves: left and right, whose colours the scene swaps.
el::El tiles_view(el::StateRef state) {
  const bool swapped = state.as<Tiles>().swapped;
  const el::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  return el::El::group()
      .direction(el::FlexDirection::Row)
      .key("tiles")
      .size(40, 30)
      .child(el::El().key("left").size(20, 30).background(swapped ? blue : red))
      .child(el::El().key("right").size(20, 30).background(swapped ? red : blue));
}

app::AppSpec tiles_spec() {
  return {.title = "Tiles",
          .view = tiles_view,
          .initial_state = [] { return runtime::app_state(Tiles{}); },
          .scenes = {{.name = "plain", .set = [](el::StateRef) {}},
                     {.name = "swapped", .set = [](el::StateRef s) { s.as<Tiles>().swapped = true; }}},
          .geometry = {.width = 40, .height = 30}};
}

pixels::RgbaImage read_png_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = pixels::decode(bytes, 1u << 14);
  EXPECT_TRUE(image.has_value()) << path;
  return image ? *image : pixels::RgbaImage{};
}

std::array<std::uint8_t, 4> pixel(const pixels::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(HeadlessRun, ListingScenesPrintsTheirNamesAndDrawsNothing) {
  const base::testing::TempDir dir("kelp-headless-scenes");
  ToolingArgs options;
  options.list_scenes = true;
  options.snap = (dir.path() / "never.png").string();
  ::testing::internal::CaptureStdout();
  run(tiles_spec(), options, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain\nswapped\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));
}

TEST(HeadlessRun, ASnapshotHoldsTheWindowsPixelsAtTheRunsScaleAndScene) {
  const base::testing::TempDir dir("kelp-headless-snap");
  const struct {
    const char* scene;
    float scale;
    std::array<std::uint8_t, 4> left, right;
  } cases[] = {
      {"plain", 2, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"swapped", 1, {0, 0, 255, 255}, {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    ToolingArgs options;
    options.snap = (dir.path() / (std::string(c.scene) + ".png")).string();
    options.scene = c.scene;
    options.scale = c.scale;
    run(tiles_spec(), options, false);
    const pixels::RgbaImage image = read_png_file(*options.snap);
    ASSERT_EQ(image.width, static_cast<std::uint32_t>(40 * c.scale));
    ASSERT_EQ(image.height, static_cast<std::uint32_t>(30 * c.scale));
    EXPECT_EQ(pixel(image, 2, 2), c.left);
    EXPECT_EQ(pixel(image, image.width - 3, image.height - 3), c.right);
  }
}

TEST(HeadlessRun, ASnapshotReplacesAnEarlierFileWholeAndALinkIsNotFollowed) {
  const base::testing::TempDir dir("kelp-headless-replace");
  const std::filesystem::path elsewhere = dir.path() / "elsewhere.txt";
  std::ofstream(elsewhere) << "keep";
  const std::filesystem::path snap = dir.path() / "snap.png";
  std::filesystem::create_symlink(elsewhere, snap);
  ToolingArgs options;
  options.snap = snap.string();
  run(tiles_spec(), options, false);
  EXPECT_FALSE(std::filesystem::is_symlink(snap));
  EXPECT_EQ(read_png_file(snap).width, 80u);
  std::ifstream kept(elsewhere);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

}  // namespace
}  // namespace kelp::tooling::headless
