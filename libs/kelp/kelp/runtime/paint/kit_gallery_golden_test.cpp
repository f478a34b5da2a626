// The widget kit's gallery, every control in every state, committed through the
// runtime and the commit driver, built into a display list by the runtime's paint
// pass and drawn by the renderer into an offscreen target on the software Vulkan
// device (validation on), compared with its golden images: the light theme at device
// scale 1 and 2, the dark one at scale 1. Its drawn pixels are read as a user sees
// them: an off switch stands out from the page it sits on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/testing/contrast.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp_kit/gallery/gallery.h"
#include "talvo_build_paths.h"

namespace kelp::runtime::paint {
namespace {

struct GalleryGoldenState {};

// The springs of the first frame's entering parts (the status cards' slide,
// the rolling texts' clusters) have long settled by then; the loops (spinners,
// radars, the waiting bar) stand at this time of their period.
constexpr double kGallerySettled = 2.0;

// The drawn gallery and where its elements were laid out, in points.
struct DrawnGallery {
  pixels::RgbaImage frame;
  std::vector<std::pair<std::string, commit::Rect>> boxes;  // by key path

  commit::Rect rect_of(std::string_view key_path_end) const {
    const auto n = std::ranges::find_if(boxes, [&](const auto& b) { return b.first.ends_with(key_path_end); });
    if (n == boxes.end()) {
      ADD_FAILURE() << "no element " << key_path_end;
      return {};
    }
    return n->second;
  }
};

DrawnGallery paint_gallery_at(const kelp_kit::KitTheme& theme, float scale) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, [&theme](el::StateRef) { return kelp_kit::gallery_view(theme); },
                      runtime::app_state(GalleryGoldenState{}), theme.dark,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                      kelp_kit::GALLERY_WIDTH, kelp_kit::GALLERY_HEIGHT, scale, std::move(services));
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  EXPECT_EQ(rt.commit_count, 1u);
  rt.frame(kGallerySettled, 0.0);
  const TargetSize size = road.prepared_size();
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(kelp_kit::GALLERY_WIDTH * scale));
  EXPECT_EQ(size.height, static_cast<std::uint32_t>(kelp_kit::GALLERY_HEIGHT * scale));
  const gpu::OffscreenTarget target = renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  DrawnGallery drawn{.frame = {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)}};
  for (const commit::FlatNode& n : rt.nodes) drawn.boxes.emplace_back(n.key_path, n.rect);
  return drawn;
}

void expect_gallery_golden(const pixels::RgbaImage& frame, const std::string& name) {
  pixels::testing::expect_golden(frame, std::string(TALVO_SOURCE_DIR) + "/libs/kelp/kelp/runtime/paint/goldens", name,
                                 std::string(TALVO_BINARY_DIR) + "/kelp-goldens");
}

TEST(Golden, KitGalleryThroughTheWholeRoadMatchesItsGoldenImages) {
  const struct {
    const char* name;
    bool dark;
    float scale;
  } cases[] = {
      {"kit_gallery_light_1x", false, 1},
      {"kit_gallery_light_2x", false, 2},
      {"kit_gallery_dark_1x", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(c.dark);
    expect_gallery_golden(paint_gallery_at(theme, c.scale).frame, c.name);
  }
}

// An off switch is told apart from the page by its track's edge: at least 3:1 in the
// pixels drawn, in both themes, at both device scales.
TEST(KitGalleryLooks, AnOffSwitchsTrackStandsOutFromThePage) {
  for (const bool dark : {false, true}) {
    for (const float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(std::string(dark ? "dark" : "light") + " at scale " + std::to_string(scale));
      const DrawnGallery g = paint_gallery_at(kelp_kit::KitTheme::base(dark), scale);
      const commit::Rect track = g.rect_of("switch-off/control");
      const int ends = static_cast<int>(std::ceil((track.y1 - track.y0) / 2 * scale));  // the round ends
      EXPECT_GE(pixels::testing::edge_contrast(g.frame, pixels::testing::whole_pixels(track.x0, track.y0, track.x1, track.y1, scale), ends), 3.0);
    }
  }
}

// Hover and press each lay their overlay over a button's fill, the press's the
// stronger: a neutral button darkens in turn in the light theme and lightens in the
// dark one, in its drawn pixels.
TEST(KitGalleryLooks, HoverAndPressEachShadeAButtonFurther) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const DrawnGallery g = paint_gallery_at(kelp_kit::KitTheme::base(dark), 1);
    const auto fill = [&](std::string_view state) {
      const commit::Rect r = g.rect_of("button-neutral-" + std::string(state));
      // In the padding before the label, halfway down.
      return pixels::testing::pixel_luminance(g.frame, static_cast<int>(r.x0) + 3, static_cast<int>((r.y0 + r.y1) / 2));
    };
    const double normal = fill("normal"), hover = fill("hover"), pressed = fill("pressed");
    if (dark) {
      EXPECT_LT(normal, hover);
      EXPECT_LT(hover, pressed);
    } else {
      EXPECT_GT(normal, hover);
      EXPECT_GT(hover, pressed);
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
