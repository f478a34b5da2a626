#include "kelp/render/renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::render {
namespace {

draw::Instance rect(float x, float y, float w, float h, draw::Vec4 fill) {
  return draw::Instance{.rect = {x, y, w, h}, .fill = fill, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

draw::Instance glyph(float page) {
  draw::Instance g = rect(0, 0, 1, 1, {1, 1, 1, 1});
  g.params = {0, 2, page, 1};
  return g;
}

draw::Instance image(float page) {
  draw::Instance i = rect(0, 0, 1, 1, {1, 1, 1, 1});
  i.params = {page, 7, 0, 0};
  return i;
}

draw::Instance layer(draw::Vec4 rect_, float opacity, draw::Vec4 clip = draw::CLIP_UNBOUNDED) {
  return draw::Instance{.rect = rect_, .fill = {0, 0, 0, opacity}, .params = {0, 8, 0, 0}, .clip = clip};
}

draw::Instance end() { return draw::Instance{.params = {0, 9, 0, 0}}; }

class RendererTest : public ::testing::Test {
 protected:
  const gpu::GpuContext& ctx = gpu::testing::context();
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm);
  FrameResources resources;

  void prepare(const std::vector<draw::Instance>& instances, std::uint32_t w = 64, std::uint32_t h = 32) {
    renderer->prepare(resources, instances, w, h);
  }

  // Draws a frame into a fresh offscreen target cleared to transparent and returns its pixels.
  std::vector<std::uint8_t> draw(const std::vector<draw::Instance>& instances, std::uint32_t w = 64, std::uint32_t h = 32,
                                 std::vector<std::string>* passes = nullptr) {
    prepare(instances, w, h);
    const gpu::OffscreenTarget target = renderer->offscreen_target(w, h, vk::TextureFormat::Rgba8Unorm);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer->render(encoder, target.view, vk::LoadClear{});
    if (passes != nullptr) *passes = encoder.pass_labels();
    target.encode_copy(encoder);
    EXPECT_TRUE(renderer->submit(*ctx.queue, std::move(encoder)));
    return target.read_pixels(ctx);
  }

  static std::array<int, 4> at(const std::vector<std::uint8_t>& pixels, std::uint32_t w, std::uint32_t x,
                               std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

TEST_F(RendererTest, OnlyChangedInstancesAreUploaded) {
  std::vector<draw::Instance> frame;
  for (int i = 0; i < 300; ++i) frame.push_back(rect(static_cast<float>(i % 60), 0, 2, 2, {0, 0, 1, 1}));
  prepare(frame);
  EXPECT_EQ(renderer->uploaded_instance_bytes(), 300u * 128u);
  const auto runs = renderer->page_runs();

  auto uploaded = [&](const std::vector<draw::Instance>& next) {
    const auto before = renderer->uploaded_instance_bytes();
    prepare(next);
    return renderer->uploaded_instance_bytes() - before;
  };
  EXPECT_EQ(uploaded(frame), 0u);
  EXPECT_TRUE(renderer->scan_valid());
  EXPECT_EQ(renderer->page_runs(), runs);

  frame[150].fill = {1, 0, 0, 1};
  EXPECT_EQ(uploaded(frame), 128u);
  EXPECT_TRUE(renderer->scan_valid());

  frame[10].params.y = 5;  // a kind change is a change of structure
  frame[12].fill = {1, 1, 0, 1};
  prepare(frame);
  EXPECT_TRUE(renderer->scan_valid());  // scanned again in the same preparation
  EXPECT_EQ(uploaded(frame), 0u);
}

TEST_F(RendererTest, GrowingPastTheCapacityUploadsEverything) {
  std::vector<draw::Instance> frame(256, rect(0, 0, 1, 1, {1, 1, 1, 1}));
  prepare(frame);
  EXPECT_EQ(renderer->instance_capacity(), 256u);
  frame.push_back(rect(1, 1, 1, 1, {1, 1, 1, 1}));
  const auto before = renderer->uploaded_instance_bytes();
  prepare(frame);
  EXPECT_EQ(renderer->instance_capacity(), 512u);
  EXPECT_EQ(renderer->uploaded_instance_bytes() - before, 257u * 128u);
}

TEST_F(RendererTest, PageRunsFollowAtlasPages) {
  struct Case {
    std::vector<draw::Instance> stream;
    std::vector<PageRun> runs;
  };
  const draw::Instance r = rect(0, 0, 1, 1, {1, 1, 1, 1});
  constexpr PageKind I = PageKind::Image, G = PageKind::Glyph;
  const Case cases[] = {
      {{r, glyph(0), r}, {{0, 3, I, 0}}},
      {{glyph(0), glyph(1), glyph(0), glyph(1)}, {{0, 1, I, 0}, {1, 2, G, 0}, {2, 3, I, 0}, {3, 4, G, 0}}},
      {{image(2), glyph(0), image(2), r}, {{0, 4, I, 2}}},
      {{r, image(1), glyph(2)}, {{0, 1, I, 0}, {1, 2, I, 1}, {2, 3, G, 1}}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    prepare(c.stream);
    EXPECT_EQ(renderer->page_runs(), c.runs);
  }
}

TEST_F(RendererTest, RectsArePaintedWhereTheyLie) {
  const auto pixels = draw({rect(4, 2, 8, 4, {0, 0.5f, 0, 0.5f}), rect(30, 10, 2, 2, {1, 0, 0, 1})});
  EXPECT_EQ(at(pixels, 64, 4, 2), (std::array<int, 4>{0, 128, 0, 128}));
  EXPECT_EQ(at(pixels, 64, 11, 5), (std::array<int, 4>{0, 128, 0, 128}));
  EXPECT_EQ(at(pixels, 64, 12, 5), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(pixels, 64, 31, 11), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(pixels, 64, 0, 31), (std::array<int, 4>{0, 0, 0, 0}));
}

// A frame is drawn in runs of one kind, each by its kind's own pipeline, in stream order:
// each instance covers the one before it where they overlap. A gradient is drawn in the
// rects' run, by their pipeline. Records that give no pixels take no draw; a value that is
// not a whole kind is drawn by the every-kind pipeline.
TEST_F(RendererTest, KindRunsDrawInStreamOrder) {
  draw::Instance gradient = rect(4, 0, 8, 8, {0, 1, 0, 1});
  gradient.params.y = 4;
  gradient.uv = {0, 0, 0, 1};  // green at the top to black at the bottom
  draw::Instance slot = rect(0, 0, 16, 8, {1, 1, 1, 1});
  slot.params.y = 12;
  draw::Instance odd = rect(10, 0, 4, 8, {1, 0, 1, 1});
  odd.params.y = 0.25f;  // shaded as a rect
  const std::vector<draw::Instance> frame{rect(0, 0, 8, 8, {1, 0, 0, 1}), gradient, rect(6, 0, 4, 8, {0, 0, 1, 1}),
                                          rect(7, 0, 1, 8, {0, 0, 1, 1}), slot, odd};
  const auto pixels = draw(frame);
  constexpr int ANY = gpu::shaders::ANY_KIND;
  EXPECT_EQ(renderer->kind_runs(), (std::vector<KindRun>{{0, 4, 0}, {4, 5, 12}, {5, 6, ANY}}));
  EXPECT_EQ(renderer->draw_calls(), 2u);
  EXPECT_EQ(at(pixels, 64, 2, 3), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(pixels, 64, 5, 3), (std::array<int, 4>{0, 143, 0, 255}));  // 1 - 3.5 / 8 of the way
  EXPECT_EQ(at(pixels, 64, 7, 3), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(at(pixels, 64, 11, 3), (std::array<int, 4>{255, 0, 255, 255}));
  EXPECT_EQ(at(pixels, 64, 15, 3), (std::array<int, 4>{0, 0, 0, 0}));
}

// Leaves freed GPU memory of `size` bytes holding a large positive float everywhere, so
// the next small allocations likely start with it: what a renderer reads back from such
// memory without writing it first draws everything somewhere else.
void litter_freed_memory(const gpu::GpuContext& ctx, std::uint64_t size) {
  std::vector<std::shared_ptr<vk::Buffer>> litter;
  for (int i = 0; i < 64; ++i) {
    auto b = std::make_shared<vk::Buffer>(
        ctx.device, vk::BufferDesc{.label = "litter", .size = size, .usage = vk::buffer_usage::MAP_WRITE,
                                   .mapped_at_creation = true});
    const auto bytes = b->mapped_range();
    const float junk = 1e30f;
    for (std::size_t at = 0; at + sizeof junk <= bytes.size(); at += sizeof junk) {
      std::memcpy(bytes.data() + at, &junk, sizeof junk);
    }
    litter.push_back(std::move(b));
  }
}

// Each new renderer's first frame is drawn in full, whatever its buffers' memory held
// before: the window projection it reads beside the globals is written, not inherited.
TEST_F(RendererTest, NewRendererOnReusedMemoryDrawsItsFirstFrame) {
  const std::uint64_t globals_size =
      std::max<std::uint64_t>(32, ctx.device->limits().min_uniform_buffer_offset_alignment) + 16;
  for (int round = 0; round < 16; ++round) {
    renderer.reset();
    litter_freed_memory(ctx, globals_size);
    renderer = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm);
    const auto pixels = draw({rect(4, 2, 8, 4, {1, 0, 0, 1})});
    ASSERT_EQ(at(pixels, 64, 6, 4), (std::array<int, 4>{255, 0, 0, 255})) << "round " << round;
  }
}

TEST_F(RendererTest, IsolatedGroupTargetIsRoundedTo64) {
  prepare({layer({10, 5, 70, 20}, 0.5f), rect(10, 5, 70, 20, {1, 0, 0, 1}), end()}, 200, 100);
  ASSERT_EQ(renderer->targets().size(), 1u);
  const auto& target = renderer->targets()[0];
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->texture->width(), 128u);
  EXPECT_EQ(target->texture->height(), 64u);
  EXPECT_EQ(target->texture->label(), "isolated group");
  EXPECT_EQ(target->projection->label(), "layer projection");
  // The target rectangle: content bounds grown by a pixel for the anti-aliased edge.
  const LayerScope& scope = renderer->scopes()[0];
  EXPECT_EQ(scope.layer, (draw::Vec4{9, 4, 72, 22}));
  EXPECT_EQ(renderer->memory_stats().targets, 1u);
}

TEST_F(RendererTest, PlainScopeAtFullOpacityIsDrawnInline) {
  std::vector<std::string> passes;
  const auto pixels = draw({layer({0, 0, 10, 10}, 1.0f), rect(0, 0, 10, 10, {1, 0, 0, 1}), end(),
                            rect(20, 0, 4, 4, {0, 0, 1, 1})},
                           64, 32, &passes);
  EXPECT_FALSE(renderer->targets()[0].has_value());
  EXPECT_EQ(passes, std::vector<std::string>{"frame"});
  EXPECT_EQ(at(pixels, 64, 4, 4), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(pixels, 64, 21, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

// A clipped scope is isolated; its composite clips what it lands.
TEST_F(RendererTest, ClippedScopeGetsATargetAndIsClipped) {
  std::vector<std::string> passes;
  const auto pixels = draw({layer({0, 0, 10, 10}, 1.0f, {0, 0, 5, 32}), rect(0, 0, 10, 10, {1, 0, 0, 1}), end()},
                           64, 32, &passes);
  EXPECT_TRUE(renderer->targets()[0].has_value());
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "frame"}));
  EXPECT_EQ(at(pixels, 64, 4, 4), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(pixels, 64, 6, 4), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(RendererTest, NestedGroupsCompositeInnermostFirst) {
  std::vector<std::string> passes;
  const auto pixels = draw({layer({0, 0, 16, 16}, 0.5f), layer({0, 0, 16, 16}, 0.5f), rect(2, 2, 8, 8, {1, 0, 0, 1}),
                            end(), end(), rect(40, 0, 4, 4, {0, 1, 0, 1})},
                           64, 32, &passes);
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "isolated group", "frame"}));
  const auto p = at(pixels, 64, 5, 5);
  EXPECT_NEAR(p[0], 64, 1);
  EXPECT_NEAR(p[3], 64, 1);
  EXPECT_EQ(at(pixels, 64, 12, 12), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(pixels, 64, 41, 1), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(RendererTest, ScopeOfOpacityZeroDrawsNothing) {
  const auto pixels = draw({layer({0, 0, 16, 16}, 0.0f), rect(0, 0, 8, 8, {1, 0, 0, 1}), end()});
  EXPECT_FALSE(renderer->targets()[0].has_value());
  EXPECT_EQ(at(pixels, 64, 2, 2), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(RendererTest, EmptyFrameStillClears) {
  prepare({});
  const gpu::OffscreenTarget target = renderer->offscreen_target(8, 8, vk::TextureFormat::Rgba8Unorm);
  vk::CommandEncoder encoder(ctx.device, "frame");
  renderer->render_to_view(encoder, target.view, {0, 0, 1, 1});
  target.encode_copy(encoder);
  ASSERT_TRUE(renderer->submit(*ctx.queue, std::move(encoder)));
  const auto pixels = target.read_pixels(ctx);
  EXPECT_EQ(at(pixels, 8, 7, 7), (std::array<int, 4>{0, 0, 255, 255}));
}

// Nested blurred scopes over a frame wider than the device allows a texture to be:
// every isolated target stays within the largest side, so no invalid texture is asked for.
TEST_F(RendererTest, IsolatedTargetsAreCappedAtTheLargestSide) {
  const std::uint32_t huge = ctx.device->adapter().info.limits.max_texture_dimension_2d;
  std::vector<draw::Instance> frame;
  for (int i = 0; i < 3; ++i) {
    draw::Instance l = layer({0, 0, static_cast<float>(huge), 100}, 0.5f);
    l.params.z = 64;  // blur sigma: a 192 px margin at each level
    frame.push_back(l);
  }
  frame.push_back(rect(-500, 0, static_cast<float>(huge) + 1000, 50, {1, 0, 0, 1}));
  for (int i = 0; i < 3; ++i) frame.push_back(end());
  const auto errors = ctx.device->error_count();
  prepare(frame, huge, 100);
  EXPECT_EQ(ctx.device->error_count(), errors);
  for (const auto& t : renderer->targets()) {
    ASSERT_TRUE(t.has_value());
    EXPECT_LE(t->texture->width(), renderer->largest_side());
    EXPECT_LE(t->texture->height(), renderer->largest_side());
  }
}

TEST_F(RendererTest, ScopeErrorsStopTheProgram) {
  EXPECT_DEATH(prepare({rect(0, 0, 1, 1, {1, 1, 1, 1}), layer({0, 0, 1, 1}, 0.5f), end(), end()}),
               "unbalanced layer end");
  EXPECT_DEATH(prepare({layer({0, 0, 1, 1}, 0.5f), rect(0, 0, 1, 1, {1, 1, 1, 1})}), "unclosed layer scope");
}

TEST_F(RendererTest, DrawRangeMustNotSplitAScope) {
  prepare({layer({0, 0, 4, 4}, 0.5f), rect(0, 0, 1, 1, {1, 1, 1, 1}), end(), rect(0, 0, 1, 1, {1, 1, 1, 1})});
  const gpu::OffscreenTarget target = renderer->offscreen_target(8, 8, vk::TextureFormat::Rgba8Unorm);
  EXPECT_DEATH(
      {
        vk::CommandEncoder encoder(ctx.device, "frame");
        vk::RenderPass pass = encoder.begin_render_pass({.label = "frame", .view = target.view});
        renderer->draw_range(pass, vk::TextureFormat::Rgba8Unorm, 1, 4);
      },
      "draw_range must not split a layer scope");
}

// In a release build a GPU error or a lost device is reported once and the frames it
// touches are dropped; the process goes on and later frames draw again.
TEST(RendererErrors, ReportedOnceAndTheFrameDropped) {
#ifdef NDEBUG
  EXPECT_EQ(gpu::testing::context().device->error_policy(), vk::ErrorPolicy::ReportOnce);
#endif
  (void)gpu::testing::context();  // validation messages fail the test here too
  auto made = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  ASSERT_TRUE(made.has_value());
  const gpu::GpuContext ctx = *made;
  ctx.device->set_error_policy(vk::ErrorPolicy::ReportOnce);
  {
    Renderer renderer(ctx, vk::TextureFormat::Rgba8Unorm);
    FrameResources resources;
    const gpu::OffscreenTarget target = renderer.offscreen_target(8, 8, vk::TextureFormat::Rgba8Unorm);
    const std::vector<draw::Instance> frame{rect(0, 0, 4, 4, {1, 0, 0, 1})};
    auto draw_frame = [&](bool with_error) {
      renderer.prepare(resources, frame, 8, 8);
      vk::CommandEncoder encoder(ctx.device, "frame");
      if (with_error) {
        // A texture no device can hold: the GPU layer reports it.
        vk::Texture impossible(ctx.device, {.label = "impossible", .width = 1u << 30, .height = 1,
                                            .usage = vk::texture_usage::TEXTURE_BINDING});
      }
      renderer.render(encoder, target.view, vk::LoadClear{});
      return renderer.submit(*ctx.queue, std::move(encoder));
    };
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(draw_frame(true));
    EXPECT_TRUE(draw_frame(false));
    EXPECT_FALSE(draw_frame(true));
    ctx.device->mark_lost("device lost");
    EXPECT_FALSE(draw_frame(false));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "kelp: GPU error: texture \"impossible\" of 1073741824 x 1 is outside the device's limits; frames that "
              "meet it are dropped\n");
  }
  ctx.device->poll(true);
}

}  // namespace
}  // namespace kelp::render

namespace kelp::render {
namespace {

// A first frame over an atlas that holds no mask sends no glyph rows, and the atlas stays
// without its page's memory.
TEST_F(RendererTest, AnAtlasWithoutMasksUploadsNothing) {
  text::GlyphAtlas atlas;
  resources.atlas = &atlas;
  prepare({rect(0, 0, 8, 8, {1, 0, 0, 1})});
  const auto pending = renderer->belt()->pending();
  EXPECT_EQ(std::count_if(pending.begin(), pending.end(),
                          [](const gpu::PendingCopy& c) { return std::holds_alternative<gpu::TextureCopy>(c); }),
            0);
  EXPECT_TRUE(atlas.page(0).pixels.empty());
}

// Glyph atlas pages: dirty rows are taken and cleared, further pages get textures.
TEST_F(RendererTest, GlyphAtlasDirtyRowsAreTaken) {
  text::GlyphAtlas atlas;
  resources.atlas = &atlas;
  std::vector<std::uint8_t> mask(4 * 4, 200);
  ASSERT_TRUE(text::atlas::allocate(atlas, 4, 4, mask, 0, 0).has_value());
  ASSERT_TRUE(atlas.page(0).dirty_rows.has_value());
  prepare({glyph(0)});
  EXPECT_FALSE(atlas.page(0).dirty_rows.has_value());
  // A renderer's first frame uploads every row a mask wrote (the 4 x 4 mask at row 1 and
  // its gap rows), rows taken earlier by another reader too, and none of the empty rest.
  std::size_t rows = 0;
  for (const auto& c : renderer->belt()->pending()) {
    if (const auto* t = std::get_if<gpu::TextureCopy>(&c)) rows += t->rows;
  }
  EXPECT_EQ(rows, 6u);
  renderer->belt()->flush();
  ASSERT_TRUE(text::atlas::allocate(atlas, 4, 4, mask, 0, 0).has_value());
  prepare({glyph(0)});
  const auto pending = renderer->belt()->pending();
  const auto uploads = std::count_if(pending.begin(), pending.end(), [](const gpu::PendingCopy& c) {
    const auto* t = std::get_if<gpu::TextureCopy>(&c);
    return t != nullptr && t->target->label() == "glyph atlas";
  });
  EXPECT_EQ(uploads, 1);
}

// A cached layer whose keys match a pooled target is composited from it without drawing
// its contents again; a new content key draws it again.
TEST_F(RendererTest, CachedLayerIsReusedWhileItsKeysMatch) {
  auto cached = [](float content) {
    draw::Instance l{.rect = {0, 0, 20, 10}, .radii = {7, 0, 0, 0}, .fill = {0, 0, 0, 1}, .params = {0, 8, 0, 1},
               .uv = {content, 0, 0, 0}, .clip = draw::CLIP_UNBOUNDED};
    return l;
  };
  const std::vector<draw::Instance> frame{cached(1), rect(0, 0, 20, 10, {1, 0, 0, 1}), end()};
  std::vector<std::string> passes;
  draw(frame, 64, 32, &passes);
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "frame"}));
  EXPECT_EQ(resources.retained_layers.at(7), 1u);
  const auto texture = renderer->targets()[0]->texture;
  const auto pixels = draw(frame, 64, 32, &passes);
  EXPECT_EQ(passes, std::vector<std::string>{"frame"});
  EXPECT_FALSE(renderer->scopes()[0].isolated);
  EXPECT_EQ(renderer->targets()[0]->texture, texture);
  EXPECT_EQ(at(pixels, 64, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  draw({cached(2), rect(0, 0, 20, 10, {1, 0, 0, 1}), end()}, 64, 32, &passes);
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "frame"}));
  EXPECT_EQ(renderer->targets()[0]->texture, texture);
  EXPECT_EQ(resources.retained_layers.at(7), 2u);
}

TEST_F(RendererTest, ImagePagesGetTexturesAndDirtyRowsUpload) {
  std::vector<draw::ImagePage> pages(2);
  pages[1] = draw::ImagePage{.pixels = std::vector<std::uint8_t>(16 * 8 * 4, 255), .dirty = true, .dirty_start = 0,
                       .dirty_end = 8, .width = 16, .height = 8};
  renderer->upload_images(pages);
  EXPECT_FALSE(pages[1].dirty);
  pages[1].dirty = true;
  pages[1].dirty_start = 2;
  pages[1].dirty_end = 4;
  renderer->upload_images(pages);
  const auto pending = renderer->belt()->pending();
  ASSERT_FALSE(pending.empty());
  const auto& copy = std::get<gpu::TextureCopy>(pending.back());
  EXPECT_EQ(copy.first_row, 2u);
  EXPECT_EQ(copy.rows, 2u);
  EXPECT_EQ(copy.target->label(), "image atlas");
}

}  // namespace
}  // namespace kelp::render

namespace kelp::render {
namespace {

// A dissolve layer accumulates additively and its composite clamps to 0..1.
TEST_F(RendererTest, DissolveLayerAddsAndClamps) {
  draw::Instance dissolve = layer({0, 0, 16, 16}, 1.0f);
  dissolve.params.x = 1;
  const draw::Vec4 red{0.6f, 0, 0, 0.6f};
  const auto added = draw({dissolve, rect(0, 0, 8, 8, red), rect(0, 0, 8, 8, red), end()});
  EXPECT_EQ(at(added, 64, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));
  const auto over = draw({layer({0, 0, 16, 16}, 0.5f), rect(0, 0, 8, 8, red), rect(0, 0, 8, 8, red), end()});
  EXPECT_NEAR(at(over, 64, 2, 2)[0], 107, 1);  // (0.6 + 0.6 x 0.4) x 0.5
}

// Renderers on one device draw with one set of pipelines, each compiled once: a second
// renderer (an overlay beside the main window) finds the first one's made, and both draw
// every kind of frame as a renderer of their own would. Another device compiles its own.
TEST_F(RendererTest, RenderersOnOneDeviceShareTheirPipelines) {
  draw::Instance dissolve = layer({0, 0, 16, 16}, 1.0f);
  dissolve.params.x = 1;
  const draw::Vec4 red{0.6f, 0, 0, 0.6f};
  struct Frame {
    const char* name;
    std::vector<draw::Instance> instances;
    std::array<int, 4> at_2_2;
  } frames[] = {
      {"plain", {rect(0, 0, 8, 8, {1, 0, 0, 1})}, {255, 0, 0, 255}},
      {"group", {layer({0, 0, 16, 16}, 0.5f), rect(0, 0, 8, 8, {0, 0, 1, 1}), end()}, {0, 0, 128, 128}},
      {"dissolve", {dissolve, rect(0, 0, 8, 8, red), rect(0, 0, 8, 8, red), end()}, {255, 0, 0, 255}},
  };
  auto second = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm);
  for (const Frame& f : frames) {
    const auto first_pixels = draw(f.instances);
    std::swap(renderer, second);
    const auto second_pixels = draw(f.instances);
    std::swap(renderer, second);
    for (const auto& pixels : {first_pixels, second_pixels}) {
      const std::array<int, 4> got = at(pixels, 64, 2, 2);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], f.at_2_2[c], 1) << f.name << " channel " << c;
    }
    EXPECT_EQ(first_pixels, second_pixels) << f.name;
  }
  const vk::TextureFormat formats[] = {vk::TextureFormat::Rgba8Unorm, vk::TextureFormat::Rgba16Float};
  for (const vk::TextureFormat format : formats) {
    EXPECT_EQ(renderer->layer_pipeline(format), second->layer_pipeline(format));
  }
  auto other = gpu::init(ctx.instance, nullptr, 0, 0, false);
  ASSERT_TRUE(other.has_value()) << other.error();
  Renderer elsewhere(*other, vk::TextureFormat::Rgba8Unorm);
  EXPECT_NE(elsewhere.layer_pipeline(vk::TextureFormat::Rgba8Unorm),
            renderer->layer_pipeline(vk::TextureFormat::Rgba8Unorm));
}

// A frame whose encoder is dropped unsubmitted loses the writes staged for it,
// the blur's new pass blocks among them: the next frame writes them again and
// draws what a fresh renderer draws.
TEST_F(RendererTest, ABlurredLayerWritesItsPassBlocksAgainAfterLostWrites) {
  const auto frame = [](float sigma) {
    draw::Instance blurred = layer({0, 0, 32, 32}, 1.0f);
    blurred.params.z = sigma;
    return std::vector<draw::Instance>{blurred, rect(8, 8, 16, 16, {1, 0, 0, 1}), end()};
  };
  draw(frame(1));
  prepare(frame(4));
  {
    const gpu::OffscreenTarget target = renderer->offscreen_target(64, 32, vk::TextureFormat::Rgba8Unorm);
    vk::CommandEncoder dropped(ctx.device, "dropped");
    renderer->render(dropped, target.view, vk::LoadClear{});
  }
  const auto after = draw(frame(4));
  renderer = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm);
  const auto fresh = draw(frame(4));
  renderer = std::make_unique<Renderer>(ctx, vk::TextureFormat::Rgba8Unorm);
  ASSERT_NE(draw(frame(1)), fresh);  // the two blurs differ on screen
  EXPECT_EQ(after, fresh);
}

// With an isolated group, the beginning timestamp lands on its pass and the end on the
// main pass; both resolve.
TEST_F(RendererTest, TimestampWritesSpanTheFrame) {
  if ((ctx.device->web_features() & vk::FEATURE_TIMESTAMP_QUERY) == 0) GTEST_FAIL() << "no timestamp queries";
  prepare({layer({0, 0, 16, 16}, 0.5f), rect(0, 0, 8, 8, {1, 0, 0, 1}), end()});
  auto queries = std::make_shared<vk::QuerySet>(ctx.device, "frame timestamps", 2);
  auto resolved = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "timestamps", .size = 16,
                                 .usage = vk::buffer_usage::QUERY_RESOLVE | vk::buffer_usage::MAP_READ});
  const gpu::OffscreenTarget target = renderer->offscreen_target(64, 32, vk::TextureFormat::Rgba8Unorm);
  vk::CommandEncoder encoder(ctx.device, "frame");
  renderer->render(encoder, target.view, vk::LoadClear{}, vk::TimestampWrites{queries, 0, 1});
  encoder.resolve_query_set(queries, 0, 2, resolved, 0);
  ASSERT_TRUE(renderer->submit(*ctx.queue, std::move(encoder)));
  bool mapped = false;
  vk::Buffer::map_async(resolved, vk::MapMode::Read, [&](vk::WorkResult r) { mapped = r == vk::WorkResult::Done; });
  ctx.device->poll(true);
  ASSERT_TRUE(mapped);
  std::uint64_t stamps[2];
  std::memcpy(stamps, resolved->mapped_range().data(), sizeof stamps);
  EXPECT_GT(stamps[0], 0u);
  EXPECT_GE(stamps[1], stamps[0]);
}

}  // namespace
}  // namespace kelp::render
