#include "kelp/render/layer_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::render {
namespace {

TEST(LayerBlur, PlansPickTheDirectOrTheReducedPath) {
  struct Case {
    float width, height, sigma;
    bool direct;
    std::array<float, 2> reduced;
    std::size_t x_taps;
  };
  const Case cases[] = {
      {40, 20, 0.001f, true, {40, 20}, 1},   // one centre tap: the layer comes out unchanged
      {40, 20, 3, true, {40, 20}, 6},        // n = 9: the centre and five pairs
      {40, 20, 6, false, {20, 10}, 0},       // f = 2
      {40, 20, 100, false, {5, 3}, 0},       // clamped to 64: f = 8
      {1, 64, 100, false, {1, 8}, 0},        // one pixel wide still reduces the other axis
  };
  for (const Case& c : cases) {
    const layer_blur::Plan p = layer_blur::plan(c.width, c.height, c.sigma);
    EXPECT_EQ(p.direct, c.direct) << c.sigma;
    EXPECT_EQ(p.reduced, c.reduced) << c.sigma;
    EXPECT_EQ(p.passes.size(), c.direct ? 2u : 4u) << c.sigma;
    if (c.direct) {
      EXPECT_EQ(p.passes[0].config[3], static_cast<float>(c.x_taps)) << c.sigma;
    } else {
      EXPECT_EQ(p.passes[0].config[2], 2.0f);
      EXPECT_EQ(p.passes[3].config[2], 3.0f);
      EXPECT_EQ(p.passes[1].config[0], c.reduced[0]);
    }
  }
}

// Linear-sampling pairs reproduce the normalised Gaussian: weights sum to one, and each
// pair's offset sits at its two texels' weighted centre. Sigma 64 needs 97 entries.
TEST(LayerBlur, TapTablesAreNormalisedGaussianPairs) {
  for (const float s : {0.4f, 1.0f, 2.5f, 7.0f, 64.0f}) {
    const auto taps = layer_blur::tap_table(s);
    float sum = taps[0].weight;
    for (std::size_t i = 1; i < taps.size(); ++i) sum += 2 * taps[i].weight;
    EXPECT_NEAR(sum, 1.0f, 1e-5f) << s;
    const float g1 = std::exp(-0.5f / (s * s)), g2 = std::exp(-2.0f / (s * s));
    EXPECT_NEAR(taps[1].offset, 1 + g2 / (g1 + g2), 1e-6f) << s;
  }
  EXPECT_EQ(layer_blur::tap_table(64).size(), 97u);
}

// A two-pixel vertical line in a blurred layer, drawn by the renderer into a float frame:
// its horizontal profile is the line convolved with the Gaussian. The direct path matches
// the sampled, normalised kernel to 0.002 (half-float output); the reduced path (area
// prefilter, blur at the reduced size, bilinear resample) matches the continuous Gaussian
// within 4 % of the peak.
TEST(LayerBlur, ABlurredLineHasAGaussianProfile) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  struct Case {
    float sigma;
    bool direct;
    float tolerance;  // of the peak
  };
  for (const Case c : {Case{2.0f, true, 0.0f}, Case{6.0f, false, 0.04f}}) {
    Renderer renderer(ctx, vk::TextureFormat::Rgba16Float);
    FrameResources resources;
    const std::uint32_t w = 128, h = 64;
    const std::vector<draw::Instance> frame{
        draw::Instance{.rect = {0, 0, 128, 64}, .fill = {0, 0, 0, 1}, .params = {0, 8, c.sigma, 0}, .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.rect = {64, -40, 2, 144}, .fill = {1, 1, 1, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
        draw::Instance{.params = {0, 9, 0, 0}},
    };
    renderer.prepare(resources, frame, w, h);
    const auto target = gpu::testing::float_target(ctx, w, h, vk::TextureFormat::Rgba16Float);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    const auto labels = encoder.pass_labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "layer gaussian axis"), c.direct ? 2 : 4) << c.sigma;
    // The memory figures count the blur: its passes after the layer's own, and its work
    // textures (a scratch, and on the reduced path a second one), each the target's size.
    const MemoryStats stats = renderer.memory_stats();
    ASSERT_TRUE(renderer.targets()[0].has_value());
    const vk::Texture& layer_texture = *renderer.targets()[0]->texture;
    const std::uint64_t one = std::uint64_t{layer_texture.width()} * layer_texture.height() * 8;
    EXPECT_EQ(stats.passes, c.direct ? 3u : 5u) << c.sigma;
    EXPECT_EQ(stats.bytes, one * (c.direct ? 2 : 3)) << c.sigma;
    const auto pixels = target.read(ctx, std::move(encoder));
    // k: the pixel's offset from the line's left column.
    const auto kernel = [&](int k) {
      if (c.direct) {
        float total = 1;
        const int n = static_cast<int>(std::ceil(3 * c.sigma));
        for (int j = 1; j <= n; ++j) total += 2 * std::exp(-0.5f * j * j / (c.sigma * c.sigma));
        auto w = [&](int j) { return std::abs(j) <= n ? std::exp(-0.5f * j * j / (c.sigma * c.sigma)) / total : 0.0f; };
        return w(k) + w(k - 1);
      }
      const auto phi = [&](double x) { return 0.5 * std::erfc(-x / (c.sigma * std::numbers::sqrt2)); };
      return static_cast<float>(phi(k + 0.5) - phi(k - 1.5));
    };
    const float peak = kernel(0);
    const float tolerance = c.direct ? 0.002f : c.tolerance * peak;
    float worst = 0;
    for (int x = 64 - 30; x <= 64 + 30; ++x) {
      const float got = pixels.at(static_cast<std::uint32_t>(x), 32)[0];
      worst = std::max(worst, std::fabs(got - kernel(x - 64)));
    }
    EXPECT_LE(worst, tolerance) << "sigma " << c.sigma;
  }
}

}  // namespace
}  // namespace kelp::render
