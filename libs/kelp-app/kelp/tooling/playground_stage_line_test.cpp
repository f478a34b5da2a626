// The line round a story on the playground's stage, read from the pixels of
// a headless snapshot cut to the stage's frame: a story of its own size is
// framed by a dashed line (dashes of 4 points, gaps of 3), whether it sits
// framed or padded; a story that fills the stage, and one without a size of
// its own, get no line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/playground/story.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

struct LineApp {};
struct LineStory {};

constexpr int kLineScale = 2;

// A transparent story, so that the stage's own fill shows inside the frame.
class SizedStory final : public playground::Story {
 public:
  SizedStory(bool own_size, playground::StageOption option) : own_size_(own_size), option_(option) {}
  bool stateful() const override { return own_size_; }
  playground::StoryState make_state(el::StateRef, std::uint64_t) const override {
    return runtime::app_state(LineStory{});
  }
  el::El view(el::StateRef, const playground::StoryCx&) const override { return el::El::group(); }
  el::El state_view(runtime::AppState&, const playground::StoryCx&) const override { return el::El::group(); }
  std::optional<playground::Size> natural_size() const override {
    return playground::Size{.width = 120, .height = 60};
  }
  playground::StageOption stage_option() const override { return option_; }

 private:
  bool own_size_;
  playground::StageOption option_;
};

app::AppSpec line_spec() {
  using playground::StageOption;
  auto pg = std::make_shared<playground::PlaygroundSpec>();
  const auto story = [](std::string name, bool own_size, StageOption option) {
    return playground::RegisteredStory{.name = std::move(name),
                                       .story = std::make_shared<SizedStory>(own_size, option)};
  };
  pg->stories = {story("Stage/Own size", true, StageOption::Framed),
                 story("Stage/Own size padded", true, StageOption::Padded),
                 story("Stage/Own size filling", true, StageOption::Fill),
                 story("Stage/Window size", false, StageOption::Framed)};
  return {.title = "Stage lines",
          .view = [](el::StateRef) { return el::El::group(); },
          .initial_state = [] { return runtime::app_state(LineApp{}); },
          .geometry = {.width = 700, .height = 300},
          .playground = std::move(pg)};
}

// How much of each pixel of row `y` the line covers, 0 to 1, from the red
// channel: the stage's fill is 0 and the row's strongest pixel 1.
std::vector<double> line_cover(const pixels::RgbaImage& shot, std::uint32_t y, double fill, double full) {
  std::vector<double> cover;
  for (std::uint32_t x = 0; x < shot.width; ++x) {
    const double v = pixels::testing::pixel_at(shot, x, y)[0];
    cover.push_back(full == fill ? 0.0 : std::clamp((v - fill) / (full - fill), 0.0, 1.0));
  }
  return cover;
}

struct Dash {
  double length = 0;  // pixels, the sum of the coverage
  double centre = 0;  // coverage-weighted
};

// The dashes along a row of coverage: runs of pixels that the line touches.
std::vector<Dash> dashes_of(const std::vector<double>& cover) {
  std::vector<Dash> out;
  bool inside = false;
  for (std::size_t x = 0; x < cover.size(); ++x) {
    if (cover[x] < 0.02) {
      inside = false;
      continue;
    }
    if (!inside) out.push_back({});
    inside = true;
    out.back().length += cover[x];
    out.back().centre += cover[x] * (static_cast<double>(x) + 0.5);
  }
  for (Dash& d : out) d.centre /= d.length;
  return out;
}

TEST(PlaygroundStageLine, AStoryOfItsOwnSizeIsFramedByADashedLine) {
  const base::testing::TempDir dir("kelp-stage-line");
  struct Case {
    const char* story;
    bool dashed;
    std::uint32_t width;  // of the stage's frame, pixels
  } cases[] = {
      {"Own size", true, 120 * kLineScale},
      {"Own size padded", true, 120 * kLineScale},
      {"Own size filling", false, (700 - 200 - 264 - 2) * kLineScale},
      {"Window size", false, (700 - 200 - 264 - 2) * kLineScale},
  };
  for (const Case& c : cases) {
    const std::filesystem::path png = dir.path() / (std::string(c.story) + ".png");
    ToolingArgs o;
    o.snap = png.string();
    o.scale = kLineScale;
    o.playground = std::optional<std::string>(c.story);
    run(line_spec(), o, false);
    const pixels::RgbaImage shot = pixels::testing::read_png_or_fail(png);
    ASSERT_EQ(shot.width, c.width) << c.story << ": the snapshot is cut to the stage's frame";
    const double fill = pixels::testing::pixel_at(shot, shot.width / 2, shot.height / 2)[0];
    double full = fill;
    for (std::uint32_t x = 0; x < shot.width; ++x) full = std::max<double>(full, pixels::testing::pixel_at(shot, x, 0)[0]);
    const std::vector<Dash> top = dashes_of(line_cover(shot, 0, fill, full));
    if (!c.dashed) {
      EXPECT_TRUE(top.empty()) << c.story << ": no line along the top edge";
      continue;
    }
    // The corners may cut the first and last dash short; those between are whole,
    // and the line is one point thick.
    ASSERT_GE(top.size(), 10u) << c.story;
    for (std::size_t i = 1; i + 1 < top.size(); ++i) {
      EXPECT_NEAR(top[i].length, 4 * kLineScale, 0.5) << c.story << ": dash " << i;
      if (i >= 2) {
        EXPECT_NEAR(top[i].centre - top[i - 1].centre, 7 * kLineScale, 0.5) << c.story << ": dash and gap " << i;
      }
    }
    const auto x = static_cast<std::uint32_t>(top[top.size() / 2].centre);
    for (std::uint32_t y = 0; y < 3; ++y) {
      EXPECT_NEAR(line_cover(shot, y, fill, full)[x], y < kLineScale ? 1.0 : 0.0, 0.05)
          << c.story << ": row " << y << " across a dash";
    }
  }
}

}  // namespace
}  // namespace kelp::tooling::headless
