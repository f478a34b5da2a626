// How a headless run draws its window beyond the renderer's plain frame: a
// window that declares straight alpha has its frames written with every
// colour divided by its alpha, and an application that draws its window
// itself does so into the run's frames, its own line ending the report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct Glass {};

// A window without a background of its own, half covered by red at half opacity.
app::AppSpec glass_spec(bool straight_alpha) {
  app::AppSpec spec{.title = "Glass",
                    .view =
                        [](el::StateRef) {
                          return el::El::group().size(40, 20).child(el::El().size(20, 20).background({1, 0, 0, 0.5f}));
                        },
                    .initial_state = [] { return runtime::app_state(Glass{}); },
                    .geometry = {.width = 40, .height = 20, .straight_alpha = straight_alpha}};
  spec.on_runtime = [](runtime::Runtime& rt) { rt.description.transparent = true; };
  return spec;
}

TEST(HeadlessDraw, AWindowThatWantsStraightAlphaHasItsColoursDividedByAlpha) {
  const base::testing::TempDir dir("kelp-headless-straight");
  const auto snap_of = [&](bool straight) {
    ToolingArgs options;
    options.snap = (dir.path() / (straight ? "straight.png" : "premultiplied.png")).string();
    options.scale = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(app::App::run(glass_spec(straight), options));
    ::testing::internal::GetCapturedStderr();
    return pixels::testing::read_png_or_fail(*options.snap);
  };
  const pixels::RgbaImage premultiplied = snap_of(false), straight = snap_of(true);
  const Rgba p = pixels::testing::pixel_at(premultiplied, 5, 5), s = pixels::testing::pixel_at(straight, 5, 5);
  // Half opaque either way; the straight red is full red, the premultiplied
  // one half of it (in linear light).
  EXPECT_NEAR(p[3], 128, 1);
  EXPECT_NEAR(s[3], 128, 1);
  EXPECT_GE(s[0], 250);
  EXPECT_LT(p[0], 200);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[2], 0);
  // Where nothing is drawn nothing shows, in both.
  EXPECT_EQ(pixels::testing::pixel_at(straight, 30, 5)[3], 0);
  EXPECT_EQ(pixels::testing::pixel_at(premultiplied, 30, 5)[3], 0);
}

// Draws green until half a second into the run, then blue; it animates until then.
app::CustomRender colour_change(std::shared_ptr<int> frames) {
  return {.draw =
              [frames](const gpu::GpuContext&, gpu::vk::CommandEncoder& encoder,
                       const std::shared_ptr<gpu::vk::TextureView>& target, std::uint32_t, std::uint32_t, double t) {
                ++*frames;
                const gpu::vk::Color c = t < 0.5 ? gpu::vk::Color{0, 1, 0, 1} : gpu::vk::Color{0, 0, 1, 1};
                gpu::vk::RenderPass pass =
                    encoder.begin_render_pass({.label = "custom", .view = target, .load = gpu::vk::LoadClear{c}});
                pass.end();
                return t < 0.5;
              },
          .statistics = [frames] { return "custom: " + std::to_string(*frames) + " frames drawn"; }};
}

TEST(HeadlessDraw, AnApplicationThatDrawsItsWindowItselfDrawsTheRunsFrames) {
  const base::testing::TempDir dir("kelp-headless-custom");
  const struct {
    double at;
    Rgba colour;
    const char* statistics;
  } cases[] = {
      {0.2, {0, 255, 0, 255}, "custom: 13 frames drawn\n"},
      {1.0, {0, 0, 255, 255}, "custom: 61 frames drawn\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    auto frames = std::make_shared<int>(0);
    app::AppSpec spec = glass_spec(false);
    spec.custom_render = colour_change(frames);
    ToolingArgs options;
    options.snap = (dir.path() / "custom.png").string();
    options.at = TimeRef{.seconds = c.at};
    options.scale = 1;
    ::testing::internal::CaptureStderr();
    run(spec, options, false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 5, 5), c.colour);
    EXPECT_THAT(said, ::testing::EndsWith(c.statistics));
  }
}

TEST(HeadlessDraw, WhatTheApplicationsOwnDrawingAnimatesCountsAsAnimating) {
  auto frames = std::make_shared<int>(0);
  app::AppSpec spec = glass_spec(false);
  spec.custom_render = colour_change(frames);
  ToolingArgs options;
  options.fps = 10;
  options.frames = 10;
  options.scale = 1;
  ::testing::internal::CaptureStderr();
  run(spec, options, false);
  // Frames 1 to 4 are before half a second, 5 to 9 after it.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("kelp: animating frames 4 (cpu p50 "));
}

}  // namespace
}  // namespace kelp::tooling::headless
