/*
 * Renders a red quad followed by an effect slot off screen, once with the slot asking for the
 * backdrop and once without. The callback notes each phase it is called in and what it was handed.
 * The checks then compare the sequence of calls, the labels of the encoded passes and one pixel
 * read back. The frame has to be prepared before it is rendered, and the copy encoded and
 * submitted before the pixels are read.
 */
#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::render {
namespace {

// An effect slot calls the effect back: with a backdrop request first outside any pass (the
// encoder and a copy of what was drawn), then inside the reopened pass; the frame drawn
// before the slot survives the reopening.
TEST(EffectSlot, CallbackPhasesBackdropAndWords) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  for (const bool wants_backdrop : {true, false}) {
    Renderer renderer(ctx, vk::TextureFormat::Rgba8Unorm);
    FrameResources resources;
    std::vector<draw::Instance> frame{
        draw::Instance{.rect = {0, 0, 32, 16}, .fill = {1, 0, 0, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED}};
    draw::push_effect_slot(frame, draw::Effect{.strength = 2, .params = {1, 2, 3, 4}, .flag = wants_backdrop, .word = 3 | (5u << 16)},
                     draw::EffectBox{.rect = {4, 4, 16, 8}, .clip = {4, 4, 20, 12}}, 1.0f, 1.0f);
    // The encoder and pass are reduced to flags during the call, since what they point to may
    // change once it returns.
    struct Seen {
      std::uint32_t phase;
      bool encoder, pass, backdrop;
      EffectSlotDraw draw;
    };
    std::vector<Seen> seen;
    renderer.set_effect_callback([&](std::uint32_t phase, vk::CommandEncoder* encoder, vk::RenderPass* pass,
                                     const EffectSlotDraw& draw) {
      seen.push_back({phase, encoder != nullptr, pass != nullptr && pass->open(), draw.backdrop != nullptr, draw});
    });
    renderer.prepare(resources, frame, 32, 16);
    const gpu::OffscreenTarget target = renderer.offscreen_target(32, 16, vk::TextureFormat::Rgba8Unorm);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    // Taken before `submit`, which moves the encoder away.
    const auto labels = encoder.pass_labels();
    target.encode_copy(encoder);
    ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
    const auto pixels = target.read_pixels(ctx);
    // Row 8, column 8, red byte: a pixel inside the slot's box, so 255 shows the quad outlived the
    // reopened pass.
    EXPECT_EQ(pixels[(8 * 32 + 8) * 4], 255) << wants_backdrop;
    if (wants_backdrop) {
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[0].phase, 0u);
      EXPECT_TRUE(seen[0].encoder && seen[0].backdrop && !seen[0].pass);
      // The second label is the reopened pass, which repeats the first one's.
      EXPECT_EQ(labels, (std::vector<std::string>{"frame", "frame"}));
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_FALSE(seen[0].backdrop);
      EXPECT_EQ(labels, std::vector<std::string>{"frame"});
    }
    const Seen& draw = seen.back();
    EXPECT_EQ(draw.phase, 1u);
    EXPECT_TRUE(draw.pass && !draw.encoder);
    EXPECT_EQ(draw.draw.word, 3u | (5u << 16));
    EXPECT_EQ(draw.draw.uv, (draw::Vec4{1, 2, 3, 4}));
    EXPECT_EQ(draw.draw.param, 2.0f);
    // The quad is record 0 of the stream, the slot record 1.
    EXPECT_EQ(draw.draw.index, 1u);
    EXPECT_EQ(draw.draw.size, (std::array<std::uint32_t, 2>{32, 16}));
  }
}

}  // namespace
}  // namespace kelp::render
