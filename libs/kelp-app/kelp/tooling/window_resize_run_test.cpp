// The size changes a headless run's window is asked for: a handler's request
// and the fit to the content's height, each moved on its spring over the
// frames the run dumps, read back from the frames' own sizes.
#include "kelp/tooling/window_resize_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/tooling/capture.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

constexpr double kDt = 1.0 / 60;

// The critically damped spring of 0.3 s from `from` to `to`, t seconds in.
double spring_at(double from, double to, double t) {
  const double w = 2 * std::numbers::pi / 0.3;
  return to + (from - to) * (1 + w * t) * std::exp(-w * t);
}

struct Grower {
  int rows = 2;
  bool animate = true;
};

// A tile that asks for a 80 x 60 window when pressed, as a handler would.
el::El asking_view(el::StateRef state) {
  const bool animate = state.as<Grower>().animate;
  return el::El()
      .key("grow")
      .size(20, 20)
      .background({1, 0, 0, 1})
      .interaction_flag(true)
      .on_press([animate](Grower&, el::Tx& tx) { tx.resize_window(80, 60, animate); });
}

// Rows of 20 points under a tile that adds three when pressed: a window that
// follows its content's height grows from 40 to 100 points.
el::El rows_view(el::StateRef state) {
  el::El column = el::El::column().key("rows");
  column = std::move(column).child(el::El()
                                       .key("grow")
                                       .size(60, 20)
                                       .background({1, 0, 0, 1})
                                       .interaction_flag(true)
                                       .on_press([](Grower& g, el::Tx&) { g.rows += 3; }));
  for (int i = 1; i < state.as<Grower>().rows; ++i)
    column = std::move(column).child(el::El().key("row" + std::to_string(i)).size(60, 20).background({0, 0, 1, 1}));
  return column;
}

struct FrameDims {
  std::uint32_t width = 0, height = 0;
};

// The size of every dumped frame, in order.
std::vector<FrameDims> frame_sizes(const app::AppSpec& spec, const std::filesystem::path& dir) {
  std::ofstream(dir / "script.json") << R"([{"t":0.1,"key":"grow"}])";
  ToolingArgs options;
  options.script = (dir / "script.json").string();
  options.out = (dir / "frames").string();
  options.duration = {DurationKind::seconds, 1.0};
  options.scale = 1;
  ::testing::internal::CaptureStderr();
  run(spec, options, false);
  ::testing::internal::GetCapturedStderr();
  std::vector<FrameDims> sizes;
  for (std::size_t i = 0;; ++i) {
    const std::filesystem::path file = dir / "frames" / frame_file_name(i);
    if (!std::filesystem::exists(file)) break;
    const pixels::RgbaImage image = pixels::testing::read_png_or_fail(file);
    sizes.push_back({image.width, image.height});
  }
  return sizes;
}

// The first frame, from `after` on, whose size is not `was`.
std::size_t first_change(const std::vector<FrameDims>& sizes, std::size_t after, FrameDims was) {
  std::size_t i = after;
  while (i < sizes.size() && sizes[i].width == was.width && sizes[i].height == was.height) ++i;
  return i;
}

TEST(HeadlessResize, AHandlersRequestMovesTheWindowOnItsSpringOrAtOnce) {
  const base::testing::TempDir dir("kelp-headless-resize");
  // The tap at 0.1 s is released 0.08 s later, in frame 11 (0.183 s), whose
  // handler asks: a change at once is drawn in that frame, a spring moves
  // the window from the next one on.
  const struct Case {
    const char* name;
    bool animate;
    std::size_t moves_at;
  } cases[] = {{"animated", true, 12}, {"at once", false, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path at = dir.path() / c.name;
    std::filesystem::create_directories(at);
    const app::AppSpec spec{.title = "Grow",
                            .view = asking_view,
                            .initial_state = [animate = c.animate] { return runtime::app_state(Grower{.animate = animate}); },
                            .geometry = {.width = 40, .height = 30}};
    const std::vector<FrameDims> sizes = frame_sizes(spec, at);
    ASSERT_EQ(sizes.size(), 60u);
    const std::size_t k = first_change(sizes, 0, {40, 30});
    ASSERT_EQ(k, c.moves_at);
    if (!c.animate) {
      EXPECT_EQ(sizes[k].width, 80u);
      EXPECT_EQ(sizes[k].height, 60u);
      continue;
    }
    // From the frame that took the request, each frame one step further along.
    std::size_t between = 0;
    for (std::size_t i = k; i < sizes.size(); ++i) {
      const double t = static_cast<double>(i - k + 1) * kDt;
      EXPECT_NEAR(sizes[i].width, spring_at(40, 80, t), 1.0) << i;
      EXPECT_NEAR(sizes[i].height, spring_at(30, 60, t), 1.0) << i;
      between += sizes[i].width > 40 && sizes[i].width < 80 ? 1 : 0;
    }
    EXPECT_GE(between, 10u);
    EXPECT_EQ(sizes.back().width, 80u);
    EXPECT_EQ(sizes.back().height, 60u);
  }
}

TEST(HeadlessResize, AWindowThatFitsItsContentFollowsItsHeight) {
  const base::testing::TempDir dir("kelp-headless-fit");
  const app::AppSpec spec{.title = "Rows",
                          .view = rows_view,
                          .initial_state = [] { return runtime::app_state(Grower{}); },
                          .geometry = {.width = 60, .height = 200, .fit_to_content = true}};
  const std::vector<FrameDims> sizes = frame_sizes(spec, dir.path());
  ASSERT_EQ(sizes.size(), 60u);
  // The first commit fits the window at once, in the first frame drawn: two rows.
  ASSERT_EQ(sizes[0].height, 40u);
  EXPECT_EQ(sizes[0].width, 60u);
  // Three more rows: the window grows to 100 points on the default spring.
  const std::size_t k = first_change(sizes, 0, {60, 40});
  ASSERT_LT(k, sizes.size());
  for (std::size_t i = k; i < sizes.size(); ++i) {
    EXPECT_NEAR(sizes[i].height, spring_at(40, 100, static_cast<double>(i - k + 1) * kDt), 1.0) << i;
    EXPECT_EQ(sizes[i].width, 60u) << i;
  }
  EXPECT_EQ(sizes.back().height, 100u);
}

}  // namespace
}  // namespace kelp::tooling::headless
