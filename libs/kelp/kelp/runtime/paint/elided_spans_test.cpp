// A shortened text keeps its styled spans: the text is committed through the runtime,
// cut to its box with an ellipsis (a truncated line, and a wrapped text cut at its line
// limit), painted by the runtime's paint pass and drawn into an offscreen target on the
// software Vulkan device. A span that runs past the cut takes the ellipsis: the dots are
// drawn in the span's colour on the span's background, as a search match that runs past
// the end of a truncated row shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/input/view.h"
#include "kelp/pixels/pixels.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/selection/rects.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

constexpr std::string_view kRow = "Notes from the call: the quarterly numbers are due on Friday morning";
// The search match: "quarterly numbers are due on Friday morning", to the text's end.
constexpr std::uint32_t kMatchStart = 25;
const el::Color kInk{0.05f, 0.05f, 0.05f, 1};
const el::Color kMatch{0.85f, 0.05f, 0.05f, 1};
const el::Color kMatchBackground{1, 0.9f, 0.3f, 1};

struct Case {
  const char* name;
  bool line_limited;  // a wrapped text of two lines at most, else one truncated line
};
const Case* shown_case = nullptr;

el::El row_view(el::StateRef) {
  el::El text = el::El::text(std::string(kRow)).key("row").text_style({.size = 20}).color(kInk);
  text = std::move(text).spans({el::TextSpan{.color = kMatch,
                                             .background = kMatchBackground,
                                             .start = kMatchStart,
                                             .end = static_cast<std::uint32_t>(kRow.size())}});
  if (shown_case->line_limited) {
    text = std::move(text).wrap();
    text.text_mut().line_limit = 2;
  } else {
    text = std::move(text).truncate();
  }
  return el::El::column()
      .key("app")
      .size(320, 200)
      .padding(20)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El::column().width(shown_case->line_limited ? 200 : 280).child(std::move(text)));
}

pixels::RgbaImage present(Window& w, render::Renderer& renderer) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  const TargetSize size = w.road.prepared_size();
  const gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb at(const pixels::RgbaImage& f, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * f.width + static_cast<std::size_t>(x)) * 4;
  return {f.pixels[i], f.pixels[i + 1], f.pixels[i + 2]};
}
bool white(Rgb p) { return p.r > 245 && p.g > 245 && p.b > 245; }
// The match's red ink: the base ink is near black, the background yellow.
bool red_ink(Rgb p) { return p.r > 150 && p.g < 110 && p.b < 90; }
bool dark_ink(Rgb p) { return p.r < 110 && p.g < 110 && p.b < 110; }

TEST(ElidedSpans, TheSpanCutAtTheEllipsisDrawsTheDotsInItsColourOnItsBackground) {
  const Case cases[] = {{"truncated line", false}, {"line limit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_case = &c;
    Window w(row_view);
    render::Renderer renderer(gpu::testing::context(), gpu::vk::TextureFormat::Rgba8UnormSrgb);
    render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
    w.road.attach(renderer, resources);
    w.frame(0);
    const pixels::RgbaImage frame = present(w, renderer);

    const commit::FlatNode& row = w.node("row");
    ASSERT_TRUE(row.text_fit()) << "the row is shortened";
    const commit::TextCut cut = *row.text_fit();
    ASSERT_GT(cut.start, kMatchStart) << "the cut falls inside the match";
    std::vector<el::Rect> dots;
    selection::range_rects(input::hit_view(w.rt), w.index("row"), cut.start, cut.end, dots);
    ASSERT_EQ(dots.size(), 1u);
    const el::Rect e = dots[0];

    // Every pixel of the ellipsis's cell (its rounded corners left out) is the match's
    // background or the match's ink, and the dots are there: nothing of it is left white
    // or drawn in the base ink.
    int red = 0, bare = 0, base_ink = 0;
    for (int y = static_cast<int>(e.y + e.height * 0.2f); y < static_cast<int>(e.y + e.height * 0.95f); ++y) {
      for (int x = static_cast<int>(e.x + 1); x < static_cast<int>(e.x + e.width - 1); ++x) {
        const Rgb p = at(frame, x, y);
        red += red_ink(p);
        bare += white(p);
        base_ink += dark_ink(p);
      }
    }
    EXPECT_GT(red, 3) << "the dots are drawn in the match's colour";
    EXPECT_EQ(base_ink, 0) << "no dot is drawn in the text's own colour";
    EXPECT_EQ(bare, 0) << "the match's background runs under the ellipsis";
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
