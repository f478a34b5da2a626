// Inline pills of a text through the whole road: the text body's pills are laid out with
// their room in the line, built into the display list by the runtime's paint pass (a
// tinted box with its icon, a picture placed in the window's image atlas) and drawn by
// the renderer into an offscreen target on the software Vulkan device (validation on),
// compared with the committed golden image at device scale 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/paint/testing/retained_layers.h"
#include "kelp/pixels/pixels.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/icon.h"
#include "kelp/text/text_cx.h"
#include "talvo_build_paths.h"

namespace kelp::runtime::paint {
namespace {

constexpr float kWidth = 180, kHeight = 40;  // points
constexpr float kPictureSide = 14, kPictureRadius = 2;  // points
constexpr std::string_view kWords = "Ask Ann for a map";
const el::Color kTint{0.1f, 0.3f, 0.9f, 1};

const text::IconSource kDot{R"(<circle cx="8" cy="8" r="6"/>)", 16};

struct PillState {};

// Four by two pixels: the left half red, the right half blue.
std::vector<std::uint8_t> halves_rgba() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
  return rgba;
}

std::shared_ptr<const pixels::Pixels> halves() {
  auto p = std::make_shared<pixels::Pixels>();
  p->set(4, 2, halves_rgba());
  return p;
}

// "Ann" is a pill in the default tint with a dot at its lead; "map" follows a picture.
el::El pill_view(el::StateRef) {
  el::El words = el::El::text(std::string(kWords)).key("words").color({0.1f, 0.1f, 0.1f, 1});
  el::TextBody& body = words.text_mut();
  body.default_pill_tint = kTint;
  body.pills = {el::TextPill{.start = 4, .end = 7, .icon = &kDot},
                el::TextPill{.start = 14,
                             .end = 17,
                             .picture = el::PillPicture{.pixels = halves(), .corner_radius = kPictureRadius,
                                                        .size = kPictureSide}}};
  return el::El::column()
      .key("app")
      .size(kWidth, kHeight)
      .padding(10)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(std::move(words));
}

struct Painted {
  pixels::RgbaImage frame;
  std::vector<draw::Instance> instances;
};

Painted paint_at(float scale) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, pill_view, runtime::app_state(PillState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), kWidth,
                      kHeight, scale, std::move(services));
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  const TargetSize size = road.prepared_size();
  const gpu::OffscreenTarget target = renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.frame = {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)},
          .instances = road.tables().list.instances};
}

std::vector<draw::Instance> of_kind(const std::vector<draw::Instance>& all, draw::InstanceKind kind) {
  std::vector<draw::Instance> out;
  std::ranges::copy_if(all, std::back_inserter(out), [&](const auto& in) { return draw::kind_of(in) == static_cast<int>(kind); });
  return out;
}

bool inside(const draw::Vec4& inner, const draw::Vec4& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.z <= outer.x + outer.z &&
         inner.y + inner.w <= outer.y + outer.w;
}

float right(const draw::Vec4& r) { return r.x + r.z; }
float middle_y(const draw::Vec4& r) { return r.y + r.w * 0.5f; }

// What the paint build emits for the two pills at a device scale, read from the instances
// alone. The glyph instances are the dot, then the text's letters in text order (spaces
// draw none): 0 the dot, 1-3 "Ask", 4-6 "Ann", 7-9 "for", 10 "a", 11-13 "map".
void expect_pill_instances(const Painted& p, float scale) {
  SCOPED_TRACE(scale);
  const auto glyphs = of_kind(p.instances, draw::InstanceKind::Glyph);
  ASSERT_EQ(glyphs.size(), std::string("AskAnnforamap").size() + 1);
  const draw::Vec4 dot = glyphs[0].rect;

  // The pill: one box in the default tint at alpha 0.2 around its label and its dot,
  // the words beside it outside it.
  std::vector<draw::Instance> tinted;
  std::ranges::copy_if(of_kind(p.instances, draw::InstanceKind::Rect), std::back_inserter(tinted),
                       [](const auto& in) { return std::abs(in.fill.w - 0.2f) < 1e-6f; });
  ASSERT_EQ(tinted.size(), 1u);
  const draw::Vec4 pill = tinted[0].rect;
  for (std::size_t g = 4; g <= 6; ++g) EXPECT_TRUE(inside(glyphs[g].rect, pill)) << "glyph " << g;
  EXPECT_TRUE(inside(dot, pill));
  EXPECT_LE(right(dot), glyphs[4].rect.x);  // at the lead, before "Ann"
  EXPECT_LE(right(glyphs[3].rect), pill.x);
  EXPECT_LE(right(pill), glyphs[7].rect.x);
  EXPECT_EQ(glyphs[0].fill, glyphs[1].fill);  // without a pill style the dot takes the text's colour

  // The picture: one image, the 4:2 picture fitted in a square of the pill's side,
  // centred on the line's middle as the pill is, its corners cut to the pill's radius,
  // in the room kept before its label "map".
  const auto images = of_kind(p.instances, draw::InstanceKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const draw::Instance& picture = images[0];
  const float side = std::round(kPictureSide * scale), radius = kPictureRadius * scale;
  EXPECT_EQ(picture.rect.z, side);
  EXPECT_EQ(picture.rect.w, side / 2);
  EXPECT_NEAR(middle_y(picture.rect), middle_y(pill), 1.0f);
  EXPECT_EQ(picture.radii, (draw::Vec4{radius, radius, radius, radius}));
  EXPECT_EQ(picture.fill, (draw::Vec4{0, 0, 0, 1}));
  EXPECT_EQ(picture.params.y, 7.0f);
  EXPECT_LE(right(glyphs[10].rect), picture.rect.x);
  EXPECT_LE(right(picture.rect), glyphs[11].rect.x);
  EXPECT_GE(glyphs[11].rect.x - right(glyphs[10].rect), side);
}

void expect_golden(const Painted& p, const std::string& name) {
  pixels::testing::expect_golden(p.frame, std::string(TALVO_SOURCE_DIR) + "/libs/kelp/kelp/runtime/paint/goldens", name,
                                 std::string(TALVO_BINARY_DIR) + "/kelp-goldens");
}

TEST(TextPills, PillsAndPicturesOfATextAreDrawnInItsLines) {
  for (const float scale : {1.0f, 2.0f}) {
    const Painted painted = paint_at(scale);
    expect_pill_instances(painted, scale);
    expect_golden(painted, scale == 1.0f ? "text_pills_1x" : "text_pills_2x");
  }
}

// The picture of "map", empty until the test fills it.
std::shared_ptr<pixels::Pixels> later;

el::El later_view(el::StateRef) {
  el::El words = el::El::text("See map").key("words").color({0.1f, 0.1f, 0.1f, 1});
  words.text_mut().pills = {el::TextPill{
      .start = 4, .end = 7, .icon = &kDot, .picture = el::PillPicture{.pixels = later, .size = kPictureSide}}};
  return el::El::column().key("app").size(kWidth, kHeight).padding(10).child(std::move(words));
}

// Until its picture has pixels a pill's icon stands in for it; the picture filled on
// another thread wakes the window, and the frame that follows draws it instead.
TEST(TextPills, APictureFilledLaterWakesTheWindowAndTakesTheIconsPlace) {
  later = std::make_shared<pixels::Pixels>();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, later_view, runtime::app_state(PillState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), kWidth,
                      kHeight, 1, std::move(services));
  for (int i = 0; i < 3 && (i == 0 || rt.wake_handle->requested()); ++i) rt.frame(0.0, 0.0);
  ASSERT_FALSE(rt.wake_handle->requested());
  const auto glyphs = [&] { return of_kind(road.tables().list.instances, draw::InstanceKind::Glyph).size(); };
  const auto images = [&] { return of_kind(road.tables().list.instances, draw::InstanceKind::Image).size(); };
  EXPECT_EQ(glyphs(), std::string("Seemap").size() + 1);  // the letters and the dot
  EXPECT_EQ(images(), 0u);

  std::thread([] { later->set(4, 2, halves_rgba()); }).join();
  EXPECT_TRUE(rt.wake_handle->requested());
  rt.frame(0.0, 0.0);
  EXPECT_EQ(glyphs(), std::string("Seemap").size());
  ASSERT_EQ(images(), 1u);
  EXPECT_EQ(of_kind(road.tables().list.instances, draw::InstanceKind::Image)[0].rect.z, kPictureSide);
}

// The picture of a pill in a cached panel: one colour all over, replaced by another.
std::shared_ptr<pixels::Pixels> swapped;

void fill(pixels::Pixels& p, std::array<std::uint8_t, 3> rgb) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 8; ++i) rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
  p.set(4, 2, std::move(rgba));
}

el::El cached_pill_view(el::StateRef) {
  el::El words = el::El::text("See map").key("words").color({0.1f, 0.1f, 0.1f, 1});
  words.text_mut().pills = {
      el::TextPill{.start = 4, .end = 7, .picture = el::PillPicture{.pixels = swapped, .size = kPictureSide}}};
  el::El panel = el::El::column().key("panel").size(kWidth, kHeight).padding(10).background({1, 1, 1, 1});
  panel.decor_mut().cache_root = true;
  return std::move(panel).child(std::move(words));
}

// A panel drawn into a retained layer shows a text whose pill picture its owner fills
// again on another thread (same size, so the atlas keeps its place): the frame after the
// change draws the layer again with the new picture, and the frames after that place the
// renderer's texture again.
TEST(TextPills, APictureChangedInACachedPanelIsDrawnInTheNextFrame) {
  swapped = std::make_shared<pixels::Pixels>();
  fill(*swapped, {255, 0, 0});
  const gpu::GpuContext& ctx = gpu::testing::context();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, cached_pill_view, runtime::app_state(PillState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), kWidth,
                      kHeight, 1, std::move(services));
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  std::optional<draw::Vec4> picture;
  // One frame drawn and read back: the pixel at the picture's centre, and whether the
  // panel was placed from its texture.
  struct Shown {
    std::array<std::uint8_t, 3> centre;
    bool placed;
  };
  double now = 0;
  const auto frame = [&] {
    rt.frame(now, now);
    now += 1.0 / 60;
    const auto images = of_kind(road.tables().list.instances, draw::InstanceKind::Image);
    if (!picture && !images.empty()) picture = images[0].rect;
    const auto layers = kelp::paint::testing::closed_layers(road.tables().list.instances);
    EXPECT_EQ(layers.size(), 1u);
    const TargetSize size = road.prepared_size();
    const gpu::OffscreenTarget target =
        renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
    gpu::vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
    target.encode_copy(encoder);
    EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
    const std::vector<std::uint8_t> pixels = target.read_pixels(ctx);
    if (!picture) ADD_FAILURE() << "no picture drawn";
    const auto x = static_cast<std::size_t>(picture ? picture->x + picture->z / 2 : 0);
    const auto y = static_cast<std::size_t>(picture ? picture->y + picture->w / 2 : 0);
    const std::size_t at = (y * size.width + x) * 4;
    return Shown{.centre = {pixels[at], pixels[at + 1], pixels[at + 2]}, .placed = !layers.empty() && layers[0].placed};
  };
  const std::array<std::uint8_t, 3> red{255, 0, 0}, green{0, 255, 0};
  EXPECT_EQ(frame().centre, red);
  const Shown still = frame();
  EXPECT_TRUE(still.placed);
  EXPECT_EQ(still.centre, red);

  std::thread([] { fill(*swapped, {0, 255, 0}); }).join();
  EXPECT_TRUE(rt.wake_handle->requested());
  const Shown changed = frame();
  EXPECT_FALSE(changed.placed);
  EXPECT_EQ(changed.centre, green);
  const Shown after = frame();
  EXPECT_TRUE(after.placed);
  EXPECT_EQ(after.centre, green);
}

}  // namespace
}  // namespace kelp::runtime::paint
