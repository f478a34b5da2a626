#include <gtest/gtest.h>

#include <cmath>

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

// A one-pixel line behind a backdrop-blur record: inside the record the line is spread
// (its light kept, its centre kept, wider as the radius grows through the levels), outside
// it stays sharp; the pyramid runs 2 x levels + 1 passes.
TEST(BackdropBlurGpu, ALineBehindTheRecordIsSpreadAndConserved) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  struct Case {
    float radius;
    std::uint32_t levels;
  };
  double last_sigma = 0;
  for (const Case c : {Case{1.58f, 1}, Case{4.53f, 1}, Case{9.62f, 2}, Case{19.51f, 3}}) {
    Renderer renderer(ctx, vk::TextureFormat::Rgba16Float);
    FrameResources resources;
    const std::uint32_t w = 256, h = 128;
    const std::vector<Instance> frame{
        Instance{.rect = {128, 0, 1, 128}, .fill = {1, 1, 1, 1}, .params = {0, 0, 0, 1}, .clip = CLIP_UNBOUNDED},
        Instance{.rect = {0, 64, 256, 64}, .fill = {0, 0, 0, 1}, .params = {c.radius, 13, 0, 1}, .clip = CLIP_UNBOUNDED},
    };
    renderer.prepare(resources, frame, w, h);
    const auto target = gpu::testing::float_target(ctx, w, h, vk::TextureFormat::Rgba16Float);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    EXPECT_EQ(renderer.backdrop_passes(), 2 * c.levels + 1) << c.radius;
    const auto pixels = target.read(ctx, std::move(encoder));
    EXPECT_EQ(pixels.at(128, 10)[0], 1.0f);  // above the record: sharp
    EXPECT_EQ(pixels.at(127, 10)[0], 0.0f);
    const Profile p = profile(pixels, 100, 0, w);
    EXPECT_NEAR(p.mass, 1.0, 0.03) << c.radius;
    EXPECT_NEAR(p.centre, 128.5, 0.5) << c.radius;
    EXPECT_GT(p.sigma, last_sigma) << c.radius;
    std::printf("radius %.2f: mass %.4f centre %.3f sigma %.3f peak %.4f\n", c.radius, p.mass, p.centre, p.sigma,
                pixels.at(128, 100)[0]);
    last_sigma = p.sigma;
  }
}

}  // namespace
}  // namespace kelp::render
