// What a --desktop run records besides whole frames: a strip of crop regions
// of the composed output, a snapshot cut to an element of the --window
// window where the desktop shows it, and the motion trace of that window.
// Cuts are checked against the whole snapshot of the same frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::desktop::outputs {
namespace {

struct Card {};

app::AppSpec card_spec(const std::string& key, float x, el::Color badge) {
  return {.title = key,
          .view = [key, badge](el::StateRef) {
            return el::El::column()
                .key("card-" + key)
                .size(200, 120)
                .padding(10)
                .background({0.95f, 0.95f, 0.95f, 1})
                .child(el::El().key("badge-" + key).size(60, 40).background(badge));
          },
          .initial_state = [] { return runtime::app_state(Card{}); },
          .geometry = {.width = 200,
                       .height = 120,
                       .placement = displays::Placement{
                           .position = displays::FrameIn{.x = x, .y = 30, .width = 200, .height = 120}}}};
}

// A main window and a notes window side by side on a 480 x 180 desktop.
app::AppSpec two_cards() {
  app::AppSpec spec = card_spec("main", 20, {0.8f, 0.1f, 0.1f, 1});
  app::WindowSpec notes = app::WindowSpec::keyed("notes", card_spec("notes", 250, {0.1f, 0.2f, 0.8f, 1}));
  notes.geometry = notes.app.geometry;
  spec.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(notes), true));
  return spec;
}

struct Desk {
  base::testing::TempDir dir{"desktop-outputs"};
  tooling::ToolingArgs options;
  Desk() {
    // 480 x 180 points at scale 2.
    pixels::RgbaImage backdrop{.width = 960, .height = 360};
    backdrop.pixels.assign(std::size_t{960} * 360 * 4, 70);
    EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
    options.desktop = (dir.path() / "backdrop.png").string();
    options.scale = 2;
  }
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  std::string run() {
    ::testing::internal::CaptureStderr();
    const auto ran = app::App::run(two_cards(), options);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ran) << err;
    return err;
  }
};

pixels::RgbaImage region(const pixels::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                         std::uint32_t h) {
  pixels::RgbaImage out{.width = w, .height = h};
  for (std::uint32_t row = y; row < y + h; ++row) {
    const auto from = image.pixels.begin() + (std::size_t{row} * image.width + x) * 4;
    out.pixels.insert(out.pixels.end(), from, from + std::size_t{w} * 4);
  }
  return out;
}

// The whole composed output at frame 0.
pixels::RgbaImage whole_snapshot() {
  Desk whole;
  whole.options.snap = whole.path("whole.png");
  whole.options.frames = 1;
  whole.run();
  return pixels::testing::read_png_or_fail(whole.path("whole.png"));
}

TEST(DesktopOutputs, TheSnapshotIsCutToTheElementWhereTheDesktopShowsIt) {
  const pixels::RgbaImage whole = whole_snapshot();
  const struct {
    const char* window;
    const char* key;
    std::uint32_t x, y;  // the element's corner on the output, pixels at scale 2
  } cases[] = {{"main", "badge-main", (20 + 10) * 2, (30 + 10) * 2},
               {"notes", "badge-notes", (250 + 10) * 2, (30 + 10) * 2},
               {"notes", "kelp-frame/card-notes/badge-notes", (250 + 10) * 2, (30 + 10) * 2}};
  for (const auto& c : cases) {
    Desk cut;
    cut.options.window = c.window;
    cut.options.crop_key = c.key;
    cut.options.snap = cut.path("cut.png");
    cut.options.frames = 1;
    cut.run();
    const pixels::RgbaImage image = pixels::testing::read_png_or_fail(cut.path("cut.png"));
    ASSERT_EQ(image.width, 120u) << c.key;
    ASSERT_EQ(image.height, 80u) << c.key;
    EXPECT_EQ(image.pixels, region(whole, c.x, c.y, 120, 80).pixels) << c.key;
  }
}

// Each ends the run with status 2 and its reason once the GPU and the
// writers are gone (an exit with them running freed memory twice).
TEST(DesktopOutputsDeathTest, OutputsTheRunCannotMakeEndItWithTheirReason) {
  // The child ends while its GPU and writer threads run: it starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    std::function<void(Desk&)> ask;
    std::string message;
  } cases[] = {
      // The notes badge is not in the main window.
      {[](Desk& d) { d.options.crop_key = "badge-notes"; }, "--crop \"badge-notes\": no element has that key or path"},
      {[](Desk& d) { d.options.crop_key = "nowhere"; }, "--crop \"nowhere\": no element has that key or path"},
      {[](Desk& d) { d.options.crop_rects = {{.x = 0, .y = 0, .width = 10, .height = 10}}; },
       "--crop without --strip in a --desktop run is not built yet"},
      {[](Desk& d) { d.options.video = d.path("out.mkv"); }, ": use a .mp4, .mov or .webm file"},
      {[](Desk& d) { d.options.size = tooling::Size{.width = 0, .height = 100}; },
       "--desktop: the output, 0x100 points at --scale 2, must be 1 to "},
  };
  for (const auto& c : cases) {
    Desk desk;
    desk.options.window = "main";
    desk.options.snap = desk.path("cut.png");
    desk.options.frames = 1;
    c.ask(desk);
    EXPECT_EXIT((void)app::App::run(two_cards(), desk.options), ::testing::ExitedWithCode(2),
                ::testing::HasSubstr(c.message));
  }
}

TEST(DesktopOutputs, AStripStacksTheCropRegionsOfEveryFrameOfTheOutput) {
  const pixels::RgbaImage whole = whole_snapshot();
  Desk stripped;
  stripped.options.strip = stripped.path("strip.png");
  // Both badges, in points of the output.
  stripped.options.crop_rects = {{.x = 30, .y = 40, .width = 60, .height = 40},
                                 {.x = 260, .y = 40, .width = 60, .height = 40}};
  stripped.options.frames = 3;
  stripped.options.cols = 3;
  stripped.run();
  const pixels::RgbaImage strip = pixels::testing::read_png_or_fail(stripped.path("strip.png"));
  const std::uint32_t gap = 8;  // four points at scale 2
  // Three tiles in a row; each the two regions stacked with a gap between.
  ASSERT_EQ(strip.width, 3 * 120 + 2 * gap);
  ASSERT_EQ(strip.height, 80 + gap + 80);
  for (std::uint32_t tile = 0; tile < 3; ++tile) {
    SCOPED_TRACE(tile);
    const std::uint32_t x = tile * (120 + gap);
    EXPECT_EQ(region(strip, x, 0, 120, 80).pixels, region(whole, 60, 80, 120, 80).pixels);
    EXPECT_EQ(region(strip, x, 80 + gap, 120, 80).pixels, region(whole, 520, 80, 120, 80).pixels);
  }
}

TEST(DesktopOutputs, TheTraceFollowsTheWindowThatWindowNames) {
  Desk traced;
  traced.options.window = "notes";
  traced.options.trace = traced.path("notes.jsonl");
  traced.options.frames = 4;
  traced.run();
  std::ifstream in(*traced.options.trace);
  std::vector<json::Value> lines;
  for (std::string line; std::getline(in, line);) {
    auto parsed = json::read_document(line, [](json::Reader& r) { return json::Value::from_json(r); });
    ASSERT_TRUE(parsed) << line;
    lines.push_back(std::move(*parsed));
  }
  ASSERT_EQ(lines.size(), 5u);  // the header, then one line per frame
  const json::Value::Object& header = *lines[0].as_object();
  EXPECT_EQ(*header.at("clock").as_string(), "virtual");
  EXPECT_EQ(*header.at("width").as_f64(), 200.0);
  EXPECT_EQ(*header.at("height").as_f64(), 120.0);
  EXPECT_EQ(*header.at("scale").as_f64(), 2.0);
  // The first frame names the notes window's elements, none of main's.
  std::vector<std::string> names;
  for (const json::Value& d : *lines[1].as_object()->at("m").as_array())
    names.push_back(*d.as_object()->at("nm").as_string());
  EXPECT_THAT(names, ::testing::Contains(::testing::HasSubstr("badge-notes")));
  EXPECT_THAT(names, ::testing::Not(::testing::Contains(::testing::HasSubstr("badge-main"))));
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_NEAR(*lines[i].as_object()->at("t").as_f64(), 1000.0 * static_cast<double>(i - 1) / 60.0, 0.0005) << i;
}

// With --size the desktop is that size whatever the backdrop's: a window
// that asks for no place is centred on it, not on the backdrop.
TEST(DesktopOutputs, ASizedDesktopCentresAWindowOnItsOwnSize) {
  Desk sized;
  sized.options.size = tooling::Size{.width = 300, .height = 200};
  sized.options.snap = sized.path("sized.png");
  sized.options.frames = 1;
  app::AppSpec spec = card_spec("main", 0, {0.8f, 0.1f, 0.1f, 1});
  spec.geometry.placement.reset();
  ::testing::internal::CaptureStderr();
  const auto ran = app::App::run(std::move(spec), sized.options);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ran) << err;
  const pixels::RgbaImage image = pixels::testing::read_png_or_fail(sized.path("sized.png"));
  ASSERT_EQ(image.width, 600u);
  ASSERT_EQ(image.height, 400u);
  // The 200 x 120 card at ((300 - 200) / 2, (200 - 120) / 2) = (50, 40)
  // points: its badge starts 10 points in, at (120, 100) pixels.
  const auto red = [&](std::uint32_t x, std::uint32_t y) { return image.pixels[(std::size_t{y} * image.width + x) * 4]; };
  const auto blue = [&](std::uint32_t x, std::uint32_t y) {
    return image.pixels[(std::size_t{y} * image.width + x) * 4 + 2];
  };
  for (const auto& [x, y] : {std::pair{121u, 101u}, std::pair{238u, 178u}}) {
    EXPECT_GT(red(x, y), 180) << x << "," << y;
    EXPECT_LT(blue(x, y), 120) << x << "," << y;
  }
  // Just outside the badge the card's pale fill shows.
  EXPECT_GT(blue(118, 101), 200);
}

}  // namespace
}  // namespace kelp::desktop::outputs
