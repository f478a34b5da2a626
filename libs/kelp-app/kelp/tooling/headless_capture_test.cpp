// What a headless run's captures hold beyond the window's own pixels: the
// snapshot cut to --crop rectangles, and with --chrome the title bar's
// window buttons painted where they sit over the content, with the elements
// under them listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct Bar {};

// A white window of 200 x 60 points with a search field at the top left,
// where a title bar's buttons would sit, and a footer well below them.
app::AppSpec bar_spec(std::optional<el::Point> buttons, bool draws_title_bar) {
  app::AppSpec spec{.title = "Bar",
                    .view =
                        [](el::StateRef) {
                          return el::El::group()
                              .size(200, 60)
                              .background({1, 1, 1, 1})
                              .child(el::El()
                                         .key("search")
                                         .absolute(10, 8, std::nullopt, std::nullopt)
                                         .size(80, 20)
                                         .background({0.5f, 0.5f, 0.5f, 1}))
                              .child(el::El()
                                         .key("footer")
                                         .absolute(0, 40, std::nullopt, std::nullopt)
                                         .size(200, 20)
                                         .background({0, 0, 0, 1}));
                        },
                    .initial_state = [] { return runtime::app_state(Bar{}); },
                    .geometry = {.width = 200, .height = 60}};
  spec.geometry.title_buttons = buttons;
  spec.geometry.draws_title_bar = draws_title_bar;
  return spec;
}

struct ChromeRun {
  pixels::RgbaImage snap;
  std::string chrome_lines;  // the run's "kelp: chrome: " lines
};

ChromeRun chrome_run(const base::testing::TempDir& dir, const app::AppSpec& spec, bool chrome) {
  ToolingArgs options;
  options.snap = (dir.path() / "chrome.png").string();
  options.scale = 2;
  options.chrome = chrome;
  ::testing::internal::CaptureStderr();
  run(spec, options, false);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ChromeRun out{.snap = pixels::testing::read_png_or_fail(*options.snap)};
  for (std::size_t at = 0; at < said.size();) {
    const std::size_t end = std::min(said.find('\n', at), said.size());
    if (said.compare(at, 14, "kelp: chrome: ") == 0) out.chrome_lines += said.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

TEST(HeadlessChrome, TheButtonsArePaintedWhereTheySitAndTheElementsUnderThemListed) {
  const base::testing::TempDir dir("kelp-headless-chrome");
  const struct {
    const char* name;
    std::optional<el::Point> buttons;
    bool draws_title_bar;
    std::string lines;
    el::Point first;  // the first button's corner, points
  } cases[] = {
      {"a title bar the application draws", std::nullopt, true,
       "kelp: chrome: search overlaps the traffic lights at [10.0, 8.0, 80.0, 20.0]\n"
       "kelp: chrome: traffic lights at [7.0, 6.0, 14.0, 14.0], 1 overlapping elements\n",
       {7, 6}},
      {"buttons declared lower down", el::Point{12, 38}, false,
       "kelp: chrome: footer overlaps the traffic lights at [0.0, 40.0, 200.0, 20.0]\n"
       "kelp: chrome: traffic lights at [12.0, 38.0, 14.0, 14.0], 1 overlapping elements\n",
       {12, 38}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChromeRun plain = chrome_run(dir, bar_spec(c.buttons, c.draws_title_bar), false);
    const ChromeRun marked = chrome_run(dir, bar_spec(c.buttons, c.draws_title_bar), true);
    EXPECT_EQ(plain.chrome_lines, "");
    EXPECT_EQ(marked.chrome_lines, c.lines);
    // Each disc's centre in its colour, at scale 2.
    const Rgba colours[] = {{255, 95, 87, 255}, {254, 188, 46, 255}, {40, 200, 64, 255}};
    for (std::uint32_t k = 0; k < 3; ++k) {
      const auto x = static_cast<std::uint32_t>(2 * (c.first.x + 23 * k + 7));
      const auto y = static_cast<std::uint32_t>(2 * (c.first.y + 7));
      EXPECT_EQ(pixels::testing::pixel_at(marked.snap, x, y), colours[k]) << "button " << k;
    }
    // The area's outline: the window's pixel pulled most of the way to (0, 200, 255).
    const auto ox = static_cast<std::uint32_t>(2 * (c.first.x - 4)), oy = static_cast<std::uint32_t>(2 * (c.first.y - 4));
    const Rgba under = pixels::testing::pixel_at(plain.snap, ox, oy);
    const auto toward = [](std::uint8_t old, int target) {
      return static_cast<std::uint8_t>(std::lround(old * 0.2 + target * 0.8));
    };
    EXPECT_EQ(pixels::testing::pixel_at(marked.snap, ox, oy),
              (Rgba{toward(under[0], 0), toward(under[1], 200), toward(under[2], 255), 255}));
    // Away from the buttons the window is as it was.
    EXPECT_EQ(pixels::testing::pixel_at(marked.snap, 390, 60), pixels::testing::pixel_at(plain.snap, 390, 60));
  }
}

TEST(HeadlessChrome, AWindowWithoutButtonsOverItsContentGetsNeitherMarksNorLines) {
  const base::testing::TempDir dir("kelp-headless-chrome-none");
  const ChromeRun plain = chrome_run(dir, bar_spec(std::nullopt, false), false);
  const ChromeRun marked = chrome_run(dir, bar_spec(std::nullopt, false), true);
  EXPECT_EQ(marked.chrome_lines, "");
  EXPECT_EQ(marked.snap.pixels, plain.snap.pixels);
}

TEST(HeadlessCapture, ASnapshotIsCutToTheCropRectangles) {
  const base::testing::TempDir dir("kelp-headless-crop-rect");
  ToolingArgs whole_options;
  whole_options.snap = (dir.path() / "whole.png").string();
  run(bar_spec(std::nullopt, false), whole_options, false);
  const pixels::RgbaImage whole = pixels::testing::read_png_or_fail(*whole_options.snap);
  const struct {
    const char* name;
    std::vector<CropRect> rects;
    std::uint32_t x, y, width, height;  // the cut, pixels of the whole frame at scale 2
  } cases[] = {
      {"the search field", {{.x = 10, .y = 8, .width = 80, .height = 20}}, 20, 16, 160, 40},
      // Two regions: the box over both, from the field down into the footer.
      {"two regions", {{.x = 10, .y = 8, .width = 10, .height = 10}, {.x = 40, .y = 44, .width = 20, .height = 4}},
       20, 16, 100, 80},
      // A region reaching past the frame keeps the part inside it.
      {"past the frame", {{.x = 190, .y = 50, .width = 40, .height = 40}}, 380, 100, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolingArgs options;
    options.snap = (dir.path() / "cut.png").string();
    options.crop_rects = c.rects;
    run(bar_spec(std::nullopt, false), options, false);
    const pixels::RgbaImage cut = pixels::testing::read_png_or_fail(*options.snap);
    ASSERT_EQ(cut.width, c.width);
    ASSERT_EQ(cut.height, c.height);
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < cut.height; ++y)
      for (std::uint32_t x = 0; x < cut.width; ++x)
        differing += pixels::testing::pixel_at(cut, x, y) != pixels::testing::pixel_at(whole, c.x + x, c.y + y) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
  // The field is grey and the footer black: the cuts hold both.
  EXPECT_NE(pixels::testing::pixel_at(whole, 20, 16), pixels::testing::pixel_at(whole, 20, 90));
}

TEST(HeadlessCaptureDeathTest, CropRectanglesOutsideTheFrameEndTheRun) {
  const base::testing::TempDir dir("kelp-headless-crop-outside");
  ToolingArgs options;
  options.snap = (dir.path() / "cut.png").string();
  options.crop_rects = {{.x = 300, .y = 0, .width = 10, .height = 10}};
  EXPECT_EXIT(run(bar_spec(std::nullopt, false), options, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("--crop outside the frame\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "cut.png"));
}

}  // namespace
}  // namespace kelp::tooling::headless
