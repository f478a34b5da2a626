// The playground's motion story through talvo --playground --script: pressing
// "Fade" fades the swatch out, and pressing it again back in, along the curve
// through its stops (0, 0), (0.25, 0.6), (1, 1) over one second: six tenths of
// the way after its first quarter, the rest slowly. The frames written at 20 per
// second show the swatch's opacity, read in linear light over the stage's
// background.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/value.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/tree_dump.h"

namespace talvo::main::playground_motion {
namespace {

constexpr double kFps = 20;

struct Point {
  std::uint32_t x = 0, y = 0;
};

double linear(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The swatch's centre in the window at scale 1, from the run's tree.
Point swatch_centre(const base::testing::TempDir& dir) {
  const json::Value tree = main::testing::read_json(dir.path() / "tree.json");
  const json::Value* swatch = main::testing::keyed(tree, "fade-swatch");
  if (swatch == nullptr) return {};
  const json::Value::Array& rect = *main::testing::member_of(*swatch, "rect")->as_array();
  return {.x = static_cast<std::uint32_t>(*rect[0].as_f64() + *rect[2].as_f64() / 2),
          .y = static_cast<std::uint32_t>(*rect[1].as_f64() + *rect[3].as_f64() / 2)};
}

std::array<std::uint8_t, 4> frame_pixel(const base::testing::TempDir& dir, std::uint64_t frame, Point at) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04llu.png", static_cast<unsigned long long>(frame));
  const kelp::pixels::RgbaImage image = kelp::pixels::testing::read_png_or_fail(dir.path() / "frames" / name);
  return kelp::pixels::testing::pixel_at(image, at.x, at.y);
}

// The eased progress the stops give at u.
double along_stops(double u) { return u <= 0.25 ? u / 0.25 * 0.6 : 0.6 + (u - 0.25) / 0.75 * 0.4; }

TEST(PlaygroundMotion, TheSwatchFadesAlongTheCurveThroughItsStops) {
  const base::testing::TempDir dir("talvo-playground-motion");
  const main::testing::SignedOutHome home;
  std::filesystem::create_directories(dir.path() / "frames");
  std::ofstream(dir.path() / "script.json")
      << R"([{"t":0.2,"type":"click","key":"fade-toggle"},{"t":1.5,"type":"click","key":"fade-toggle"}])";
  const main::testing::ProcessResult ran = main::testing::run_talvo(
      {"--snap", (dir.path() / "stage.png").string(), "--playground", "Eased fade", "--script",
       (dir.path() / "script.json").string(), "--out", (dir.path() / "frames").string(), "--tree",
       (dir.path() / "tree.json").string(), "--fps", "20", "--duration", "2.8", "--scale", "1"},
      home.env());
  ASSERT_EQ(ran.status, 0) << ran.err;
  const Point centre = swatch_centre(dir);
  ASSERT_GT(centre.x, 0u);
  const auto swatch_pixel = [&](std::uint64_t frame) { return frame_pixel(dir, frame, centre); };
  // Full swatch and bare background, read from the frames before and after the fade out.
  const std::array<std::uint8_t, 4> full = swatch_pixel(0), bare = swatch_pixel(27);
  ASSERT_GT(full[0], bare[0] + 100);
  const double full_light = linear(full[0]), bare_light = linear(bare[0]);
  const auto shown = [&](std::uint64_t frame) {
    return (linear(swatch_pixel(frame)[0]) - bare_light) / (full_light - bare_light);
  };
  struct Case {
    const char* name;
    std::uint64_t first_frame, last_frame;  // where the fade is searched for
    bool fading_in;
  };
  const Case cases[] = {
      {"the first press fades it out", 0, 30, false},
      {"the second press fades it back in", 26, 55, true},
  };
  for (const Case& c : cases) {
    // The fade starts on the last frame that still shows the swatch as it was.
    const double before = c.fading_in ? 0.0 : 1.0;
    std::uint64_t start = c.first_frame;
    while (start + 1 < c.last_frame && std::abs(shown(start + 1) - before) < 0.01) ++start;
    ASSERT_LT(start + kFps, c.last_frame) << c.name;
    for (std::uint64_t k = 1; k <= static_cast<std::uint64_t>(kFps); ++k) {
      const double eased = along_stops(static_cast<double>(k) / kFps);
      const double expected = c.fading_in ? eased : 1.0 - eased;
      EXPECT_NEAR(shown(start + k), expected, 0.02) << c.name << ", " << k << " frames into the fade";
    }
  }
}

}  // namespace
}  // namespace talvo::main::playground_motion
