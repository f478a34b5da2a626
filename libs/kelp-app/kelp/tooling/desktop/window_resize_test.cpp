// Size changes a window asks for in a --desktop run: a handler's request and
// the fit to its content's height move the window's frame on their spring at
// the run's clock, held on its display, and the window is drawn at each size
// it reaches; the window's corners follow the radius it declares. Read back
// from the composed frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/tooling/capture.h"
#include "kelp/windows/window/host.h"

namespace kelp::desktop {
namespace {

constexpr double kDt = 1.0 / 60;
// The desktop: 300 x 200 points at scale 1, the window placed at (20, 20).
constexpr std::uint32_t kDeskWidth = 300, kDeskHeight = 200;
constexpr float kOrigin = 20;

// The critically damped spring of 0.3 s from `from` to `to`, t seconds in.
double spring_at(double from, double to, double t) {
  const double w = 2 * std::numbers::pi / 0.3;
  return to + (from - to) * (1 + w * t) * std::exp(-w * t);
}

struct Asker {
  float width = 0, height = 0;
  bool animate = true;
  int rows = 2;
};

// A white window whose red tile asks for a new size when pressed.
el::El asking_view(el::StateRef state) {
  const Asker& a = state.as<Asker>();
  return el::El::column()
      .key("pane")
      .width_percent(1)
      .height_percent(1)
      .background({1, 1, 1, 1})
      .child(el::El()
                 .key("grow")
                 .size(20, 20)
                 .background({1, 0, 0, 1})
                 .interaction_flag(true)
                 .on_press([w = a.width, h = a.height, animate = a.animate](Asker&, el::Tx& tx) {
                   tx.resize_window(w, h, animate);
                 }));
}

// Rows of 20 points on white; the red one adds three when pressed, and the
// window follows its content's height.
el::El rows_view(el::StateRef state) {
  el::El column = el::El::column().key("pane").width_percent(1).background({1, 1, 1, 1});
  column = std::move(column).child(
      el::El().key("grow").size(60, 20).background({1, 0, 0, 1}).interaction_flag(true).on_press([](Asker& a, el::Tx&) {
        a.rows += 3;
      }));
  for (int i = 1; i < state.as<Asker>().rows; ++i)
    column = std::move(column).child(el::El().key("row" + std::to_string(i)).size(60, 20).background({0, 0, 1, 1}));
  return column;
}

app::AppSpec window_spec(runtime::RootView view, Asker asker, app::WindowGeometry geometry) {
  geometry.placement = displays::Placement{
      .position = displays::FrameIn{.x = kOrigin, .y = kOrigin, .width = geometry.width, .height = geometry.height}};
  app::AppSpec spec{.title = "Asker",
                    .view = std::move(view),
                    .initial_state = [asker] { return runtime::app_state(asker); },
                    .geometry = geometry};
  // The window's own limits hold every size the cases ask for.
  spec.platform_window = [](windows::WindowSpec& w) { w.min_size = windows::Points{40, 30}; };
  return spec;
}

// Where the white window lies in one composed frame, pixels.
struct Span {
  std::uint32_t first = 0, count = 0;
  bool operator==(const Span&) const = default;
};

bool is_white(const pixels::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return image.pixels[at] > 200 && image.pixels[at + 1] > 200 && image.pixels[at + 2] > 200;
}

// The white run down column x and along row y.
struct Box {
  Span rows, columns;
};

Span white_run(const pixels::RgbaImage& image, std::uint32_t fixed, bool down) {
  Span span;
  const std::uint32_t n = down ? image.height : image.width;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!(down ? is_white(image, fixed, i) : is_white(image, i, fixed))) continue;
    if (span.count == 0) span.first = i;
    ++span.count;
  }
  return span;
}

// Runs one second of the desktop with a tap on the tile at 0.1 s and reads
// where the window lies in every frame: down column x, along row y.
std::vector<Box> window_boxes(app::AppSpec spec, std::uint32_t x, std::uint32_t y) {
  const base::testing::TempDir dir("desktop-resize");
  pixels::RgbaImage backdrop{.width = kDeskWidth, .height = kDeskHeight};
  backdrop.pixels.assign(std::size_t{kDeskWidth} * kDeskHeight * 4, 60);
  EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  std::ofstream(dir.path() / "script.json") << R"([{"t":0.1,"key":"grow"}])";
  tooling::ToolingArgs options;
  options.desktop = (dir.path() / "backdrop.png").string();
  options.script = (dir.path() / "script.json").string();
  options.out = (dir.path() / "frames").string();
  options.duration = {tooling::DurationKind::seconds, 1.0};
  options.scale = 1;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto ran = app::App::run(std::move(spec), options);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ran) << err;
  std::vector<Box> boxes;
  for (std::size_t i = 0;; ++i) {
    const std::filesystem::path file = dir.path() / "frames" / tooling::headless::frame_file_name(i);
    if (!std::filesystem::exists(file)) break;
    const pixels::RgbaImage image = pixels::testing::read_png_or_fail(file);
    boxes.push_back({.rows = white_run(image, x, true), .columns = white_run(image, y, false)});
  }
  return boxes;
}

// The first frame, from `after` on, whose box differs from frame `after`'s.
std::size_t first_change(const std::vector<Box>& boxes, std::size_t after) {
  std::size_t i = after;
  while (i < boxes.size() && boxes[i].rows == boxes[after].rows && boxes[i].columns == boxes[after].columns) ++i;
  return i;
}

TEST(DesktopResize, AHandlersRequestMovesTheWindowOnItsSpringOrAtOnceHeldOnItsDisplay) {
  // The tap at 0.1 s is released in frame 11, whose handler asks: a change
  // at once is drawn in that frame, a spring moves the window from the next.
  const struct Case {
    const char* name;
    float width, height;
    bool animate;
    std::size_t moves_at;
    Span rows, columns;  // the window in the last frame
  } cases[] = {
      {"animated", 200, 120, true, 12, {20, 120}, {20, 200}},
      {"at once", 200, 120, false, 11, {20, 120}, {20, 200}},
      // Wider than the display: as wide as it, moved to its left edge.
      {"held on the display", 400, 100, false, 11, {20, 100}, {0, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Box> boxes =
        window_boxes(window_spec(asking_view, {.width = c.width, .height = c.height, .animate = c.animate},
                                 {.width = 120, .height = 60}),
                     100, 50);
    ASSERT_EQ(boxes.size(), 60u);
    EXPECT_EQ(boxes[0].rows, (Span{20, 60}));
    EXPECT_EQ(boxes[0].columns, (Span{20, 120}));
    const std::size_t k = first_change(boxes, 0);
    ASSERT_EQ(k, c.moves_at);
    if (c.animate) {
      std::size_t between = 0;
      for (std::size_t i = k; i < boxes.size(); ++i) {
        const double t = static_cast<double>(i - k + 1) * kDt;
        EXPECT_NEAR(boxes[i].rows.count, spring_at(60, c.height, t), 1.0) << i;
        EXPECT_NEAR(boxes[i].columns.count, spring_at(120, c.width, t), 1.0) << i;
        EXPECT_EQ(boxes[i].rows.first, 20u) << i;
        between += boxes[i].rows.count > 60 && boxes[i].rows.count < 120 ? 1 : 0;
      }
      EXPECT_GE(between, 10u);
    } else {
      EXPECT_EQ(boxes[k].rows, c.rows);
      EXPECT_EQ(boxes[k].columns, c.columns);
    }
    EXPECT_EQ(boxes.back().rows, c.rows);
    EXPECT_EQ(boxes.back().columns, c.columns);
  }
}

TEST(DesktopResize, AWindowThatFitsItsContentFollowsItsHeight) {
  const std::vector<Box> boxes =
      window_boxes(window_spec(rows_view, {}, {.width = 120, .height = 150, .fit_to_content = true}), 110, 30);
  ASSERT_EQ(boxes.size(), 60u);
  // The first commit fits the window at once, in the first frame drawn: two rows.
  ASSERT_EQ(boxes[0].rows, (Span{20, 40}));
  // Along a row, the white right of the 60 points of rows.
  EXPECT_EQ(boxes[0].columns, (Span{80, 60}));
  // Three more rows: the window grows to 100 points on the default spring.
  const std::size_t k = first_change(boxes, 0);
  ASSERT_LT(k, boxes.size());
  for (std::size_t i = k; i < boxes.size(); ++i) {
    EXPECT_NEAR(boxes[i].rows.count, spring_at(40, 100, static_cast<double>(i - k + 1) * kDt), 1.0) << i;
    EXPECT_EQ(boxes[i].rows.first, 20u) << i;
    EXPECT_EQ(boxes[i].columns, (Span{80, 60})) << i;
  }
  EXPECT_EQ(boxes.back().rows, (Span{20, 100}));
}

TEST(DesktopResize, TheWindowsCornersFollowTheRadiusItDeclares) {
  // Along the window's bottom row (the tile sits at its top), the white
  // starts where the corner's arc meets that row: r − sqrt(r² − (r − 0.5)²) pixels in, within a pixel of
  // antialiasing.
  const struct Case {
    const char* name;
    std::optional<float> radius;
    double inset;
  } cases[] = {{"square", 0.0f, 0},
               {"none declared", std::nullopt, 10 - std::sqrt(100 - 9.5 * 9.5)},
               {"round", 24.0f, 24 - std::sqrt(24 * 24 - 23.5 * 23.5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Box> boxes = window_boxes(
        window_spec(asking_view, {.width = 120, .height = 60}, {.width = 120, .height = 60, .corner_radius = c.radius}),
        100, static_cast<std::uint32_t>(kOrigin) + 59);
    ASSERT_FALSE(boxes.empty());
    const Span bottom = boxes[0].columns;
    EXPECT_NEAR(bottom.first, kOrigin + c.inset, 1.0);
    EXPECT_NEAR(bottom.count, 120 - 2 * c.inset, 2.0);
  }
}

}  // namespace
}  // namespace kelp::desktop
