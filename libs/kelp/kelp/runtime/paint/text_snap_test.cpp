// A text whose box the pixel-snap state leaves off whole pixels while it moves draws its
// glyphs from the whole pixel nearest its origin and carries the fraction in their
// sub-pixel phase, so the glyphs follow the box by quarter pixels instead of jumping from
// pixel to pixel. Through a window runtime's frames and its own paint pass.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

float top_room = 20;

// A text under a spacer whose height the test changes: the text moves on the spring.
el::El moving_view(el::StateRef) {
  el::El words =
      el::El::text("Moving words").key("words").color({0, 0, 0, 1}).background({0.9f, 0.9f, 0.9f, 1}).size(120, 24);
  return el::El::column()
      .key("app")
      .size(320, 200)
      .spring(0.4f, 0)
      .child(el::El().key("room").size(10, top_room))
      .child(std::move(words));
}

// The vertical phase (in quarter pixels) at which a glyph instance's atlas slot was drawn.
std::optional<int> phase_of(const text::GlyphAtlas& atlas, const draw::Instance& glyph) {
  for (const auto& [key, entry] : atlas.glyph_slots) {
    const auto* slot = std::get_if<text::AtlasSlot>(&entry);
    if (slot && slot->x == glyph.uv.x && slot->y == glyph.uv.y && slot->page == glyph.params.z) return key.offset_y;
  }
  return std::nullopt;
}

TEST(TextSnap, AMovingTextCarriesItsBoxFractionInItsGlyphPhases) {
  testing::Window w(moving_view);
  for (int i = 0; i < 3; ++i) w.frame(0.1);
  top_room = 47;
  w.commit_next_frame();
  int checked = 0;
  for (int i = 0; i < 30; ++i) {
    w.frame(1.0 / 60);
    const auto boxes = w.of_kind(draw::InstanceKind::Rect);
    ASSERT_EQ(boxes.size(), 1u);  // the text's background, at the box's place
    const float y = boxes[0].rect.y;
    const float fraction = y - std::round(y);
    const int quarter = std::abs(fraction) < 1.0f / 64 ? 0 : ((static_cast<int>(std::round(fraction * 4)) % 4) + 4) % 4;
    const auto glyphs = w.of_kind(draw::InstanceKind::Glyph);
    ASSERT_EQ(glyphs.size(), std::string("Movingwords").size());
    for (const auto& g : glyphs) {
      EXPECT_EQ(g.rect.y, std::round(g.rect.y)) << "frame " << i;  // quads on whole pixels
      EXPECT_EQ(phase_of(w.rt.text_cx->atlas, g), quarter) << "frame " << i << ", box at " << y;
    }
    checked += quarter != 0;
  }
  EXPECT_GE(checked, 10);  // frames whose box lay a quarter pixel or more off the grid
}

}  // namespace
}  // namespace kelp::runtime::paint
