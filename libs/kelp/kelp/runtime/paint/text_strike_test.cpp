// Struck text through the whole road: a text element struck through, the same cut
// short with an ellipsis, and a rich field's strike mark, laid out, built into the
// display list by the runtime's paint pass and drawn by the renderer into an
// offscreen target on the software Vulkan device (validation on). The line is read
// back from the pixels: a row of the text's colour across what is struck, and only there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/decorations.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

constexpr float kStrikeWidth = 240, kStrikeHeight = 150;  // points
constexpr float kStrikeScale = 2;
constexpr std::string_view kFieldText = "keep this struck word";
const el::Color kInk{0, 0, 0, 1};  // black on white

struct StrikeState {
  el::EditState field = [] {
    el::EditState s = el::EditState::from_text(std::string(kFieldText));
    s.rich = true;
    const auto start = static_cast<std::uint32_t>(kFieldText.find("struck"));
    s.marks.push_back({el::MarkKind::Strike, {start, start + 6}, std::nullopt});
    s.after_edit();
    return s;
  }();
};

el::El strike_view(el::StateRef s) {
  el::TextStyle style;
  style.size = 14;
  const auto line = [&](std::string key, std::string words) {
    return el::El::text(std::move(words)).key(std::move(key)).text_style(style).color(kInk);
  };
  return el::El::column()
      .key("app")
      .size(kStrikeWidth, kStrikeHeight)
      .padding(10)
      .gap(8)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(line("struck", "crossed out").strike_through())
      .child(line("plain", "left alone"))
      .child(line("cut", "a sentence far too long to fit on its one line").strike_through().truncate().max_width(150))
      .child(el::El::text_input(s.as<StrikeState>().field, style).key("field").color(kInk));
}

// Pixel row `y` of `frame` from x0 to x1 (device pixels): the share of it in the text's colour.
double inked_share(const pixels::RgbaImage& frame, int y, int x0, int x1) {
  int inked = 0;
  for (int x = x0; x < x1; ++x) {
    const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4];
    inked += p[0] < 40 && p[1] < 40 && p[2] < 40 ? 1 : 0;
  }
  return x1 > x0 ? static_cast<double>(inked) / (x1 - x0) : 0;
}

// The largest such share over the rows of a node's box, over its columns from x0 to x1 (points).
double widest_ink(const pixels::RgbaImage& frame, const commit::Rect& box, float x0, float x1) {
  double widest = 0;
  for (int y = static_cast<int>(box.y0 * kStrikeScale); y < static_cast<int>(box.y1 * kStrikeScale); ++y) {
    widest = std::max(widest, inked_share(frame, y, static_cast<int>(x0 * kStrikeScale), static_cast<int>(x1 * kStrikeScale)));
  }
  return widest;
}

const commit::FlatNode& struck_node(const runtime::Runtime& rt, std::string_view key) {
  const auto n = std::ranges::find_if(rt.nodes, [&](const commit::FlatNode& f) { return f.key == key; });
  EXPECT_NE(n, rt.nodes.end()) << key;
  return *n;
}

class TextStrike : public ::testing::Test {
 protected:
  void SetUp() override {
    road_.attach(renderer_, resources_);
    rt_.frame(0.0, 0.0);
    const TargetSize size = road_.prepared_size();
    const gpu::GpuContext& ctx = gpu::testing::context();
    const gpu::OffscreenTarget target =
        renderer_.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
    gpu::vk::CommandEncoder encoder(ctx.device, "frame");
    renderer_.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
    target.encode_copy(encoder);
    ASSERT_TRUE(renderer_.submit(*ctx.queue, std::move(encoder)));
    frame_ = {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
  }
  void TearDown() override { road_.detach(); }

  // The text's drawn width within its node: its layout's width, in points.
  float text_right(const commit::FlatNode& n) const { return n.rect.x0 + n.text_layout->width / kStrikeScale; }

  runtime::Services services_ = window_services();
  PaintRoad& road_ = dynamic_cast<PaintRoad&>(*services_.paint);
  runtime::Runtime rt_{{},
                       strike_view,
                       runtime::app_state(StrikeState{}),
                       false,
                       std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                       kStrikeWidth,
                       kStrikeHeight,
                       kStrikeScale,
                       std::move(services_)};
  render::Renderer renderer_{gpu::testing::context(), gpu::vk::TextureFormat::Rgba8UnormSrgb};
  render::FrameResources resources_{.atlas = &rt_.text_cx->atlas};
  pixels::RgbaImage frame_;
};

TEST_F(TextStrike, AStruckTextIsCrossedFromEndToEndAndAPlainOneIsNot) {
  struct Case {
    std::string_view key;
    bool struck;
  };
  // The cut text is struck through its ellipsis too: the line reaches the end of what is shown.
  for (const Case c : {Case{"struck", true}, Case{"plain", false}, Case{"cut", true}}) {
    SCOPED_TRACE(c.key);
    const commit::FlatNode& n = struck_node(rt_, c.key);
    ASSERT_TRUE(n.text_layout);
    EXPECT_EQ(n.text_fit().has_value(), c.key == "cut") << "only the long text is cut short";
    const double widest = widest_ink(frame_, n.rect, n.rect.x0 + 1, text_right(n) - 1);
    if (c.struck) {
      EXPECT_GE(widest, 0.95);
    } else {
      EXPECT_LT(widest, 0.6) << "letters alone leave gaps in every row";
    }
  }
}

TEST_F(TextStrike, AFieldsStrikeMarkCrossesItsWordAlone) {
  const commit::FlatNode& field = struck_node(rt_, "field");
  ASSERT_TRUE(field.text_layout);
  const text::TextLayout& layout = *field.text_layout;
  const auto start = static_cast<std::uint32_t>(kFieldText.find("struck"));
  const float origin = field.rect.x0 + field.insets.left;
  const std::vector<text::RangeRect> word = text::range_rects(layout, start, start + 6);
  ASSERT_EQ(word.size(), 1u);
  const float word_left = origin + word[0].x0 / kStrikeScale;
  const float word_right = origin + word[0].x1 / kStrikeScale;
  EXPECT_GE(widest_ink(frame_, field.rect, word_left + 1, word_right - 1), 0.95);
  EXPECT_LT(widest_ink(frame_, field.rect, origin + 1, word_left - 4), 0.6) << "\"keep this\" is not struck";
}

}  // namespace
}  // namespace kelp::runtime::paint
