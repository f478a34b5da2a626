// The pill's capsule grows when a dictation starts. In every frame of the
// grow, drawn through the pill's own runtime as its overlay draws it, what the
// capsule holds (its dot leaving, the recording bars arriving) stays inside
// the capsule as that frame draws it: nothing of it reaches the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelp/tooling/element_box.h"
#include "main/testing/pill_frames.h"

namespace talvo::main {
namespace {

constexpr float kGrowScale = 2;

// Whether the pixel centre (x, y) lies within `margin` pixels of the capsule
// drawn in `box` (points): a box whose corners are half its height round.
bool near_drawn_capsule(const kelp::el::Rect& box, float x, float y, float margin) {
  const float x0 = box.x * kGrowScale, y0 = box.y * kGrowScale;
  const float x1 = (box.x + box.width) * kGrowScale, y1 = (box.y + box.height) * kGrowScale;
  const float r = std::min(x1 - x0, y1 - y0) / 2;
  const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return std::hypot(x - cx, y - cy) <= r + margin;
}

// The pixels of `frame` drawn in anything but black (the capsule's shadow) out of the capsule.
int drawn_outside_capsule(const kelp::pixels::RgbaImage& frame, const kelp::el::Rect& box) {
  int n = 0;
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = &frame.pixels[(y * frame.width + x) * 4];
      const bool coloured = p[0] > 4 || p[1] > 4 || p[2] > 4;
      if (coloured && !near_drawn_capsule(box, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 1.5f)) ++n;
    }
  }
  return n;
}

// How many bars of the accent colour (0xCDBFFF) cross the capsule's middle row.
int bars_across_capsule(const kelp::pixels::RgbaImage& frame, const kelp::el::Rect& box) {
  const auto y = static_cast<std::uint32_t>((box.y + box.height / 2) * kGrowScale);
  int bars = 0;
  bool in_bar = false;
  for (std::uint32_t x = 0; x < frame.width; ++x) {
    const std::uint8_t* p = &frame.pixels[(y * frame.width + x) * 4];
    const bool bar = std::abs(p[0] - 0xCD) <= 12 && std::abs(p[1] - 0xBF) <= 12 && std::abs(p[2] - 0xFF) <= 12;
    if (bar && !in_bar) ++bars;
    in_bar = bar;
  }
  return bars;
}

TEST(PillGrow, NothingTheCapsuleHoldsIsDrawnOutsideItWhileItGrows) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  main_window::ControllerFacts facts;
  facts.auth = main_window::Auth::SignedIn;
  facts.client_ready = true;
  hub->publish(facts, std::nullopt);
  testing::PillFrames frames(hub, kGrowScale);
  frames.frame(0);
  const kelp::pixels::RgbaImage rest = frames.frame(2);
  const std::optional<kelp::el::Rect> dot = kelp::tooling::element_box(frames.runtime(), "indicator");
  ASSERT_TRUE(dot.has_value());
  EXPECT_EQ(drawn_outside_capsule(rest, *dot), 0) << "at rest only the collapsed capsule is drawn";

  // A loud recording: the bars stand taller than the collapsed capsule.
  facts.phase = main_window::Phase::Recording;
  facts.stream_open = true;
  facts.level = 1;
  hub->publish(facts, std::nullopt);
  std::optional<kelp::el::Rect> box;
  kelp::pixels::RgbaImage frame;
  float first_width = 0;
  for (int i = 0; i < 45; ++i) {
    SCOPED_TRACE(i);
    frame = frames.frame(1.0 / 60);
    box = kelp::tooling::element_box(frames.runtime(), "indicator");
    ASSERT_TRUE(box.has_value());
    if (i == 0) first_width = box->width;
    EXPECT_EQ(drawn_outside_capsule(frame, *box), 0) << "the capsule is drawn at " << box->x << "," << box->y << " "
                                             << box->width << "x" << box->height;
  }
  EXPECT_LT(first_width, box->width) << "the capsule grew over the frames";
  EXPECT_EQ(box->height, 32);
  EXPECT_EQ(bars_across_capsule(frame, *box), 7) << "the grown capsule shows its seven bars";
}

}  // namespace
}  // namespace talvo::main
