/*
 * Draws small streams of instances through the real renderer and checks two things: how many
 * instances were left out, and that no pixel changed for it. Each case is drawn twice over the
 * same striped background, first with a slot that stops all hiding, then as it stands, and the two
 * read-backs are compared byte by byte. One renderer and one set of frame resources serve all the
 * draws of a test, so what the search remembers from one frame is carried into the next.
 */
#include "kelp/render/overdraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::render {
namespace {

constexpr std::uint32_t W = 128, H = 64;
constexpr auto FORMAT = vk::TextureFormat::Rgba8UnormSrgb;

// With softness 0 the edge still counts as half a pixel wide, so on whole pixels the touched and
// the opaque box come out equal: x 16, width 64 gives pixels 16 to 79 for both. That is why a fill
// of the same box can hide another.
draw::Instance fill(float x, float y, float w, float h, draw::Vec4 colour) {
  return draw::Instance{.rect = {x, y, w, h}, .fill = colour, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

draw::Instance of_kind(draw::Instance in, float kind) {
  in.params.y = kind;
  return in;
}

// A radius of zero or more makes round corners; a negative one would be taken as a continuous
// corner, which reaches further in.
draw::Instance rounded(draw::Instance in, float radius) {
  in.radii = {radius, radius, radius, radius};
  return in;
}

// The opacity travels in the fill's alpha. Below 1 the layer's contents are never placed in the
// frame's own destination, whereas a scope of opacity 1 without a target is drawn inline there.
draw::Instance open_layer(float opacity) {
  return draw::Instance{
      .rect = {0, 0, W, H}, .fill = {0, 0, 0, opacity}, .params = {0, 8, 0, 0}, .clip = draw::CLIP_UNBOUNDED};
}

draw::Instance end_layer() { return draw::Instance{.params = {0, 9, 0, 0}}; }

// A slot that gives no pixels (no effect draws at it) but that nothing before it is hidden across.
draw::Instance quiet_slot() {
  // Kind 12 makes the walk from the stream's end drop all its hiders, whatever their destination.
  return draw::Instance{
      .rect = {60, 28, 4, 4}, .fill = {0, 0, 0, 1}, .params = {0, 12, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

const draw::Vec4 RED{0.8f, 0.1f, 0.1f, 1};
const draw::Vec4 BLUE{0.05f, 0.1f, 0.7f, 1};

struct Case {
  std::string name;
  std::vector<draw::Instance> beneath;
  std::vector<draw::Instance> cover;
  // A case that names no count expects nothing to be left out.
  std::uint32_t skipped = 0;
  bool in_layer = false;
};

class OverdrawTest : public ::testing::Test {
 protected:
  const gpu::GpuContext& ctx = gpu::testing::context();
  Renderer renderer{ctx, FORMAT};
  FrameResources resources;

  // The copy is encoded after the render and before the submit, so that the read-back holds this
  // frame. A failed submit ends only this helper; the caller goes on.
  void frame(const gpu::OffscreenTarget& target, const std::vector<draw::Instance>& instances, const vk::LoadOp& load) {
    renderer.prepare(resources, instances, W, H);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, load);
    target.encode_copy(encoder);
    ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  }

  // The frame `instances` draw over a background of columns in many colours, which the
  // covered instances' soft and clipped edges pass over.
  std::vector<std::uint8_t> draw(const std::vector<draw::Instance>& instances) {
    std::vector<draw::Instance> columns;
    for (std::uint32_t x = 0; x < W; ++x) {
      const float v = static_cast<float>(x) / W;
      // Each column covers 1 x 64 pixels, far below the 1024 a hider needs, so the background
      // itself never hides anything.
      columns.push_back(fill(static_cast<float>(x), 0, 1, H, {v, 1 - v, static_cast<float>((x * 7) % 16) / 16, 1}));
    }
    const gpu::OffscreenTarget target = renderer.offscreen_target(W, H, FORMAT);
    frame(target, columns, vk::LoadClear{});
    // Keeping the target's contents leaves the columns under the case, so a wrongly dropped
    // instance or a changed soft edge shows against them.
    frame(target, instances, vk::LoadKeep{});
    return target.read_pixels(ctx);
  }

  static std::vector<draw::Instance> stream(const Case& c, bool with_slot) {
    std::vector<draw::Instance> out;
    if (c.in_layer) out.push_back(open_layer(0.5f));
    out.insert(out.end(), c.beneath.begin(), c.beneath.end());
    if (with_slot) out.push_back(quiet_slot());
    out.insert(out.end(), c.cover.begin(), c.cover.end());
    if (c.in_layer) out.push_back(end_layer());
    return out;
  }

  // The case drawn as it stands must give the pixels of the same frame with a slot before
  // the cover, across which nothing is left out.
  void expect_same_pixels(const Case& c) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> reference = draw(stream(c, true));
    // Read before the next draw. The reference proves nothing unless it was drawn in full.
    EXPECT_EQ(renderer.skipped_instances(), 0u);
    const std::vector<std::uint8_t> pixels = draw(stream(c, false));
    EXPECT_EQ(renderer.skipped_instances(), c.skipped);
    ASSERT_EQ(pixels.size(), reference.size());
    // One total gives a single failure for a wrong frame instead of one for each byte.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != reference[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
};

TEST_F(OverdrawTest, FillsHiddenByLaterOpaqueFillsAreLeftOutWithoutChangingAPixel) {
  draw::Instance soft_edged = fill(30.3f, 20.6f, 10.2f, 7.7f, RED);
  soft_edged.params.z = 1.5f;
  // Kind 1 grows its quad by 3 x 2 + 1 = 7 pixels, to 23..57 by 13..37, still inside the cover's
  // 16..80 by 8..48.
  draw::Instance shadow = of_kind(fill(30, 20, 20, 10, {0, 0, 0, 0.4f}), 1);
  shadow.params.z = 2;
  draw::Instance gradient = of_kind(fill(52, 14, 20, 20, RED), 4);
  gradient.uv = {0, 0.5f, 0, 1};
  draw::Instance glyph = of_kind(fill(70, 30, 8, 10, {1, 1, 1, 1}), 2);
  draw::Instance stroke = of_kind(fill(20, 12, 30, 4, {1, 1, 1, 1}), 5);
  stroke.radii = {20, 14, 50, 14};
  stroke.params.x = 1;
  draw::Instance clipped = fill(10, 10, 100, 40, RED);
  clipped.clip = {16, 8, 80, 48};  // wider than the cover only outside its clip
  // The first look at a fill ignores the fade, so it is opaque_pixels that has to refuse this
  // cover.
  draw::Instance faded_cover = fill(16, 8, 64, 40, BLUE);
  faded_cover.fade = draw::pack_clip_fade({2, 0, 0, 0}, {16, 8, 80, 48}, {16, 8, 80, 48});
  draw::Instance bordered_cover = fill(16, 8, 64, 40, BLUE);
  bordered_cover.params.x = 1;
  bordered_cover.border = BLUE;
  // Only one hider that holds all the touched pixels cuts an instance. Radius 12 on the 64 x 40
  // cover leaves the opaque boxes 28..68 by 8..48 and 16..80 by 20..36, and the fill at 30..60 by
  // 14..34 fits the first. With radius 8 neither box holds a fill of the cover's full size.
  const std::vector<Case> cases{
      {.name = "under a fill of the same box",
       .beneath = {fill(16, 8, 64, 40, RED)},
       .cover = {fill(16, 8, 64, 40, BLUE)},
       .skipped = 1},
      {.name = "soft-edged, shadow, gradient, glyph and stroke beneath",
       .beneath = {soft_edged, shadow, gradient, glyph, stroke},
       .cover = {fill(16, 8, 64, 40, BLUE)},
       .skipped = 5},
      {.name = "clipped to the cover", .beneath = {clipped}, .cover = {fill(16, 8, 64, 40, BLUE)}, .skipped = 1},
      {.name = "in the middle of a rounded cover",
       .beneath = {fill(30, 14, 30, 20, RED)},
       .cover = {rounded(fill(16, 8, 64, 40, BLUE), 12)},
       .skipped = 1},
      {.name = "under a layer's own cover",
       .beneath = {fill(16, 8, 64, 40, RED)},
       .cover = {fill(16, 8, 64, 40, BLUE)},
       .skipped = 1,
       .in_layer = true},
      {.name = "across a band", .beneath = {fill(0, 0, W, H, RED)}, .cover = {fill(32, 0, 72, H, BLUE)}},
      {.name = "across a band in a layer",
       .beneath = {fill(0, 0, W, H, RED)},
       .cover = {fill(0, 10, W, 40, BLUE)},
       .in_layer = true},
      // What a cover does not hide.
      {.name = "under a cover of opacity 0.99",
       .beneath = {fill(30, 14, 30, 20, RED)},
       .cover = {fill(16, 8, 64, 40, {0.05f, 0.1f, 0.7f, 0.99f})}},
      {.name = "a pixel wider than its cover",
       .beneath = {fill(16, 8, 64, 40, RED)},
       .cover = {fill(16, 8, 63, 40, BLUE)}},
      {.name = "under a cover with a faded clip", .beneath = {fill(16, 8, 64, 40, RED)}, .cover = {faded_cover}},
      {.name = "under a bordered cover", .beneath = {fill(16, 8, 64, 40, RED)}, .cover = {bordered_cover}},
      {.name = "at a rounded cover's corner",
       .beneath = {fill(16, 8, 64, 40, RED)},
       .cover = {rounded(fill(16, 8, 64, 40, BLUE), 8)}},
      {.name = "under an opaque gradient",
       .beneath = {fill(30, 14, 30, 20, RED)},
       .cover = {of_kind(fill(16, 8, 64, 40, BLUE), 4)}},
      {.name = "in the frame under a layer's fill",
       .beneath = {fill(30, 14, 30, 20, RED)},
       .cover = {open_layer(0.5f), fill(16, 8, 64, 40, BLUE), end_layer()}},
      {.name = "before an effect slot",
       .beneath = {fill(30, 14, 30, 20, RED)},
       .cover = {quiet_slot(), fill(16, 8, 64, 40, BLUE)}},
  };
  for (const Case& c : cases) expect_same_pixels(c);
}

// The cuts are those of the frame drawn: a cover that stops being opaque hides nothing in
// the next frame, and one that becomes opaque again hides again.
TEST_F(OverdrawTest, CutsFollowTheFrameDrawn) {
  const Case hidden{
      .name = "hidden", .beneath = {fill(16, 8, 64, 40, RED)}, .cover = {fill(16, 8, 64, 40, BLUE)}, .skipped = 1};
  Case shown = hidden;
  shown.name = "shown";
  // The red fill still qualifies as a hider by itself, but nothing comes before it in the stream.
  shown.cover[0].fill.w = 0.5f;
  shown.skipped = 0;
  // The last round repeats the first, to show that the frame without cuts left nothing behind.
  for (const Case& c : {hidden, shown, hidden}) expect_same_pixels(c);
}

}  // namespace
}  // namespace kelp::render
