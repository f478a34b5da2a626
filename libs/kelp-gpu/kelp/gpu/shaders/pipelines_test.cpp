#include "kelp/gpu/shaders/pipelines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu::shaders {
namespace {

using vk::TextureFormat;

TEST(UberPipelines, FormatsComeAndGoWithoutRebuilding) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Bgra8UnormSrgb);
  EXPECT_FALSE(p.srgb_encode());
  const auto first = p.pipeline_for(TextureFormat::Bgra8UnormSrgb);
  EXPECT_EQ(first->label(), "uber");
  EXPECT_FALSE(p.add_format(TextureFormat::Bgra8UnormSrgb));
  EXPECT_TRUE(p.add_format(TextureFormat::Bgra8Unorm));
  EXPECT_TRUE(p.srgb_encode());  // a non-sRGB target blends encoded colours
  EXPECT_EQ(p.format(), TextureFormat::Bgra8Unorm);
  EXPECT_TRUE(p.add_format(TextureFormat::Bgra8UnormSrgb));
  EXPECT_EQ(p.pipeline_for(TextureFormat::Bgra8UnormSrgb), first);  // kept, not rebuilt
  EXPECT_FALSE(p.srgb_encode());
  p.ensure_format(TextureFormat::Rgba16Float);
  EXPECT_EQ(p.format(), TextureFormat::Bgra8UnormSrgb);
  EXPECT_EQ(p.pipeline_for(TextureFormat::Rgba16Float)->format(), TextureFormat::Rgba16Float);
  const auto composite = p.layer_pipeline(TextureFormat::Rgba8Unorm);
  EXPECT_EQ(p.layer_pipeline(TextureFormat::Rgba8Unorm), composite);
  EXPECT_FALSE(p.has_dissolve());
  p.ensure_dissolve();
  EXPECT_EQ(p.dissolve_pipeline()->format(), TextureFormat::Rgba16Float);
}

// What a layered frame needs is made in one go; the frame's later lookups find those
// objects, and a second frame makes nothing new.
TEST(UberPipelines, LayerPipelinesAreMadeTogetherAndKept) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Bgra8UnormSrgb);
  p.prepare_frame(true, true, {}, 0);
  ASSERT_TRUE(p.has_dissolve());
  const auto dissolve = p.dissolve_pipeline();
  EXPECT_EQ(dissolve->format(), TextureFormat::Rgba16Float);
  const auto wide = p.pipeline_for(TextureFormat::Rgba16Float);
  EXPECT_EQ(p.format(), TextureFormat::Bgra8UnormSrgb);
  const auto frame_composite = p.layer_pipeline(TextureFormat::Bgra8UnormSrgb);
  const auto layer_composite = p.layer_pipeline(TextureFormat::Rgba16Float);
  EXPECT_EQ(frame_composite->format(), TextureFormat::Bgra8UnormSrgb);
  EXPECT_EQ(layer_composite->format(), TextureFormat::Rgba16Float);
  EXPECT_NE(layer_composite, wide);
  p.prepare_frame(true, true, {}, 0);
  p.ensure_dissolve();
  EXPECT_EQ(p.dissolve_pipeline(), dissolve);
  EXPECT_EQ(p.pipeline_for(TextureFormat::Rgba16Float), wide);
  EXPECT_EQ(p.layer_pipeline(TextureFormat::Bgra8UnormSrgb), frame_composite);
  EXPECT_EQ(p.layer_pipeline(TextureFormat::Rgba16Float), layer_composite);
  EXPECT_EQ(p.formats().size(), 2u);
}

// Without layers nothing is compiled.
TEST(UberPipelines, NoLayersMakeNoPipelines) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Rgba8Unorm);
  p.prepare_frame(false, false, {}, 0);
  EXPECT_FALSE(p.has_dissolve());
  EXPECT_EQ(p.formats(), std::vector<TextureFormat>{TextureFormat::Rgba8Unorm});
}

// A kind's own pipeline is made once, whether a frame asks for it or the kinds are made
// together beforehand, and kept; any other value is drawn by the every-kind pipeline.
TEST(UberPipelines, AKindsOwnPipelineIsMadeOnceAndKept) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Bgra8Unorm);
  const auto every_kind = p.pipeline_for(TextureFormat::Bgra8Unorm);
  const auto stroke = p.kind_pipeline(TextureFormat::Bgra8Unorm, 5);
  EXPECT_NE(stroke, every_kind);
  EXPECT_EQ(stroke->format(), TextureFormat::Bgra8Unorm);
  EXPECT_EQ(stroke->label(), "uber");
  const TextureFormat formats[] = {TextureFormat::Bgra8Unorm};
  p.prepare_frame(false, false, formats, (1u << 5) | (1u << 2));
  EXPECT_EQ(p.kind_pipeline(TextureFormat::Bgra8Unorm, 5), stroke);
  const auto glyph = p.kind_pipeline(TextureFormat::Bgra8Unorm, 2);
  EXPECT_NE(glyph, stroke);
  EXPECT_NE(glyph, every_kind);
  EXPECT_EQ(p.kind_pipeline(TextureFormat::Bgra8Unorm, ANY_KIND), every_kind);
}

// A frame makes the pipelines of its kinds that draw in the uber pass, for each format it
// draws in; records that draw nothing or are drawn by their composite get none, and a
// gradient none of its own (a record of an earlier frame may name it). A format's
// every-kind pipeline is compiled only when something asks for it.
TEST(UberPipelines, AFrameMakesOnlyThePipelinesItDrawsWith) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Bgra8UnormSrgb);
  const TextureFormat formats[] = {TextureFormat::Bgra8UnormSrgb, TextureFormat::Rgba16Float};
  const struct {
    int kind;
    bool made;
  } cases[] = {{0, true}, {2, true}, {4, false}, {5, false}, {8, false}, {9, false}, {12, false}};
  p.prepare_frame(true, false, formats, (1u << 0) | (1u << 2) | (1u << 4) | (1u << 8) | (1u << 9) | (1u << 12));
  for (const TextureFormat f : formats) {
    for (const auto& c : cases) EXPECT_EQ(p.has_kind(f, c.kind), c.made) << "kind " << c.kind;
    EXPECT_FALSE(p.has_every_kind(f));
  }
  EXPECT_FALSE(p.has_every_kind(TextureFormat::Rgba8Unorm)) << "a format never added";
  const auto every_kind = p.kind_pipeline(TextureFormat::Rgba16Float, ANY_KIND);
  ASSERT_NE(every_kind, nullptr);
  EXPECT_EQ(every_kind->format(), TextureFormat::Rgba16Float);
  EXPECT_TRUE(p.has_every_kind(TextureFormat::Rgba16Float));
  EXPECT_FALSE(p.has_every_kind(TextureFormat::Bgra8UnormSrgb));
  EXPECT_EQ(p.pipeline_for(TextureFormat::Rgba16Float), every_kind);
}

// Each target format gets the pipelines of the kinds drawn into it, and a composite only
// where one is asked for; the format is added.
TEST(UberPipelines, EachFormatGetsTheKindsDrawnIntoIt) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Bgra8UnormSrgb);
  const UberPipelines::TargetNeeds needs[] = {
      {.format = TextureFormat::Bgra8UnormSrgb, .kinds = (1u << 0) | (1u << 1) | (1u << 8), .composite = true},
      {.format = TextureFormat::Rgba16Float, .kinds = 1u << 2},
  };
  p.prepare_frame(needs, false);
  EXPECT_EQ(p.formats(), (std::vector<TextureFormat>{TextureFormat::Bgra8UnormSrgb, TextureFormat::Rgba16Float}));
  const struct {
    TextureFormat format;
    int kind;
    bool made;
  } cases[] = {
      {TextureFormat::Bgra8UnormSrgb, 0, true},  {TextureFormat::Bgra8UnormSrgb, 1, true},
      {TextureFormat::Bgra8UnormSrgb, 2, false}, {TextureFormat::Bgra8UnormSrgb, 8, false},
      {TextureFormat::Rgba16Float, 0, false},    {TextureFormat::Rgba16Float, 1, false},
      {TextureFormat::Rgba16Float, 2, true},
  };
  for (const auto& c : cases) EXPECT_EQ(p.has_kind(c.format, c.kind), c.made) << "kind " << c.kind;
  EXPECT_FALSE(p.has_dissolve());
  // What was made is what a lookup finds.
  const auto glyph = p.kind_pipeline(TextureFormat::Rgba16Float, 2);
  p.prepare_frame(needs, false);
  EXPECT_EQ(p.kind_pipeline(TextureFormat::Rgba16Float, 2), glyph);
  EXPECT_EQ(glyph->format(), TextureFormat::Rgba16Float);
}

// A layered frame's pipelines and its kinds, the dissolve layers' included, prepared in
// one batch are those that each lookup on its own would make.
TEST(UberPipelines, AFramesLayersAndKindsAreMadeTogether) {
  const GpuContext& ctx = gpu::testing::context();
  const TextureFormat formats[] = {TextureFormat::Bgra8UnormSrgb, TextureFormat::Rgba16Float};
  constexpr std::uint32_t kinds = (1u << 2) | (1u << 5);
  UberPipelines together(ctx.device, TextureFormat::Bgra8UnormSrgb);
  together.prepare_frame(true, true, formats, kinds);
  ASSERT_TRUE(together.has_dissolve());
  EXPECT_EQ(together.formats(),
            (std::vector<TextureFormat>{TextureFormat::Bgra8UnormSrgb, TextureFormat::Rgba16Float}));
  UberPipelines apart(ctx.device, TextureFormat::Bgra8UnormSrgb);
  apart.ensure_format(TextureFormat::Rgba16Float);
  apart.ensure_dissolve();
  EXPECT_EQ(together.dissolve_pipeline(), apart.dissolve_pipeline());
  for (const TextureFormat f : formats) {
    EXPECT_EQ(together.pipeline_for(f), apart.pipeline_for(f));
    EXPECT_EQ(together.layer_pipeline(f), apart.layer_pipeline(f));
    for (const int kind : {2, 5}) {
      const auto& made = together.kind_pipeline(f, kind);
      EXPECT_NE(made, together.pipeline_for(f)) << "kind " << kind;
      EXPECT_EQ(made->format(), f);
      EXPECT_EQ(made, apart.kind_pipeline(f, kind)) << "kind " << kind;
    }
  }
  for (const int kind : {2, 5}) {
    EXPECT_NE(together.kind_pipeline(TextureFormat::Rgba16Float, kind, true), together.dissolve_pipeline());
    EXPECT_EQ(together.kind_pipeline(TextureFormat::Rgba16Float, kind, true),
              apart.kind_pipeline(TextureFormat::Rgba16Float, kind, true));
  }
}

TEST(UberPipelines, OnlyWholeKindsHavePipelinesOfTheirOwn) {
  const struct {
    float params_y;
    int kind;
  } cases[] = {{0, 0},         {2, 2},         {4, 0},           {13, 13},         {7.75f, ANY_KIND},
               {0.25f, ANY_KIND}, {-1, ANY_KIND}, {14, ANY_KIND}, {1e9f, ANY_KIND}, {std::nanf(""), ANY_KIND}};
  for (const auto& c : cases) EXPECT_EQ(pipeline_kind(c.params_y), c.kind) << c.params_y;
}

TEST(UberPipelinesDeath, DrawingAnUnknownFormat) {
  const GpuContext& ctx = gpu::testing::context();
  UberPipelines p(ctx.device, TextureFormat::Rgba8Unorm);
  EXPECT_DEATH(p.pipeline_for(TextureFormat::Bgra8Unorm), "Renderer::add_format first");
  EXPECT_DEATH(p.check_format(TextureFormat::Bgra8Unorm), "Renderer::add_format first");
  EXPECT_DEATH(p.kind_pipeline(TextureFormat::Bgra8Unorm, 0), "Renderer::add_format first");
  EXPECT_DEATH(p.dissolve_pipeline(), "prepared dissolve");
}

TEST(UberPipelines, GlobalsLayout) {
  EXPECT_EQ(window_projection_offset(256), 256u);
  EXPECT_EQ(globals_buffer_size(256), 272u);
  EXPECT_EQ(window_projection_offset(16), 32u);
  EXPECT_EQ(globals_buffer_size(16), 48u);
  const auto layout = instance_layout();
  EXPECT_EQ(layout.stride, 128u);
  ASSERT_EQ(layout.attributes.size(), 8u);
  EXPECT_EQ(layout.attributes[7].format, vk::VertexFormat::Uint32x4);
  EXPECT_EQ(layout.attributes[7].offset, 112u);
}

TEST(InstancesEqual, ComparesTheCommonPrefix) {
  std::vector<draw::Instance> a(3), b(2);
  EXPECT_TRUE(instances_equal(a, b));
  EXPECT_TRUE(instances_equal({}, a));
  b[1].fill.x = 1;
  EXPECT_FALSE(instances_equal(a, b));
  a[1].fill.x = 1;
  EXPECT_TRUE(instances_equal(a, b));
}

}  // namespace
}  // namespace kelp::gpu::shaders
