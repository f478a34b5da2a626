#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::render {
namespace {

struct Profile {
  double mass = 0;    // sum across the row
  double centre = 0;  // mean position
  double sigma = 0;   // square root of the second central moment
};

Profile profile(const gpu::testing::FloatPixels& pixels, std::uint32_t y, std::uint32_t from, std::uint32_t to) {
  Profile p;
  double moment = 0;
  for (std::uint32_t x = from; x < to; ++x) {
    const double v = pixels.at(x, y)[0];
    p.mass += v;
    p.centre += v * (x + 0.5);
  }
  p.centre /= p.mass;
  for (std::uint32_t x = from; x < to; ++x) moment += pixels.at(x, y)[0] * std::pow(x + 0.5 - p.centre, 2);
  p.sigma = std::sqrt(moment / p.mass);
  return p;
}

// A one-pixel line on an opaque ground behind a backdrop-blur record: inside the record the
// line is spread into a Gaussian whose sigma is the radius (second moment within 1 %), its
// light and centre kept; the profile stays within 4 % of the peak of that Gaussian (12 % at
// the smallest radius, the bare 13-tap downsample). Outside the record the line stays sharp.
// The pyramid runs 2 x levels + 1 passes, between the frame pass and its reopening.
TEST(BackdropBlurGpu, ALineBehindTheRecordIsSpreadAndConserved) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  struct Case {
    float radius;
    std::uint32_t levels;
    double shape_tolerance;  // of the peak
  };
  double last_sigma = 0;
  for (const Case c : {Case{1.58f, 1, 0.12}, Case{4.53f, 1, 0.04}, Case{9.62f, 2, 0.04}, Case{19.51f, 3, 0.04}}) {
    Renderer renderer(ctx, vk::TextureFormat::Rgba16Float);
    FrameResources resources;
    const std::uint32_t w = 256, h = 128;
    const std::vector<draw::Instance> frame{
        draw::Instance{.rect = {0, 0, 256, 128}, .fill = {0, 0, 0, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.rect = {128, 0, 1, 128}, .fill = {1, 1, 1, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.rect = {0, 64, 256, 64}, .fill = {0, 0, 0, 1}, .params = {c.radius, 13, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
    };
    renderer.prepare(resources, frame, w, h);
    const auto target = gpu::testing::float_target(ctx, w, h, vk::TextureFormat::Rgba16Float);
    vk::CommandEncoder encoder(ctx.device, "frame");
    // Timed: the pass reopened after the backdrop copy carries the frame's end timestamp.
    auto queries = std::make_shared<vk::QuerySet>(ctx.device, "frame timestamps", 2);
    renderer.render(encoder, target.view, vk::LoadClear{}, vk::TimestampWrites{queries, 0, 1});
    EXPECT_EQ(renderer.backdrop_passes(), 2 * c.levels + 1) << c.radius;
    const auto labels = encoder.pass_labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "backdrop blur"), 2 * c.levels + 1) << c.radius;
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "frame"), 2) << c.radius;
    const auto pixels = target.read(ctx, std::move(encoder));
    EXPECT_EQ(pixels.at(128, 10)[0], 1.0f);  // above the record: sharp
    EXPECT_EQ(pixels.at(127, 10)[0], 0.0f);
    const Profile p = profile(pixels, 100, 0, w);
    EXPECT_NEAR(p.mass, 1.0, 0.03) << c.radius;
    EXPECT_NEAR(p.centre, 128.5, 0.5) << c.radius;
    EXPECT_GT(p.sigma, last_sigma) << c.radius;
    const double sigma = c.radius;
    const auto phi = [&](double x) { return 0.5 * std::erfc(-x / (sigma * std::numbers::sqrt2)); };
    double worst = 0;
    for (std::uint32_t x = 0; x < w; ++x) {
      const double want = phi(x + 0.5 - 128) - phi(x + 0.5 - 129);
      worst = std::max(worst, std::fabs(pixels.at(x, 100)[0] - want));
    }
    const double peak = phi(0.5) - phi(-0.5);
    EXPECT_NEAR(p.sigma, c.radius, 0.01 * c.radius) << c.radius;
    EXPECT_LE(worst, c.shape_tolerance * peak) << c.radius;
    last_sigma = p.sigma;
  }
}

}  // namespace
}  // namespace kelp::render
