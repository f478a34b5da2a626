// A handler's text settings change what the window's next frame draws: a
// text rendering mode switches the glyphs at once and holds over the mode the
// host declared, and a font pair loads its families, so the next frame's text
// is shaped with them; asking again for the same pair reloads nothing; the
// sRGB text switch encodes the colours the next frame draws its glyphs in.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/color.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using paint::testing::Window;

el::El text_view(el::StateRef) {
  return el::El::column().key("app").size(320, 200).background({1, 1, 1, 1}).child(el::El::text("Serif").key("words"));
}

// The next frame's callback fills its transaction with `ask`, once.
void ask_next_frame(Window& w, std::function<void(Tx&)> ask) {
  w.rt.tick = [ask = std::move(ask), asked = false](el::StateRef, Tx& tx, double) mutable {
    if (!std::exchange(asked, true)) ask(tx);
    return false;
  };
}

TEST(HandlerTextSettings, ATextRenderingModeSwitchesTheGlyphsAndHoldsOverTheDeclaredMode) {
  const struct Case {
    std::uint8_t declared, asked;
    bool darken, adaptive;
  } cases[] = {
      {1, 0, true, false},
      {0, 1, false, true},
      {0, 2, false, true},
  };
  for (const Case& c : cases) {
    Window w(text_view);
    w.rt.text_render_mode = c.declared;
    w.frame(0);
    ASSERT_EQ(w.rt.text_cx->darken, c.declared == 0);
    ask_next_frame(w, [&](Tx& tx) { tx.text_rendering = c.asked; });
    w.frame(0.016);
    const std::uint64_t commits = w.rt.commit_count;
    w.frame(0.016);
    EXPECT_EQ(w.rt.text_cx->render_mode, c.asked) << int(c.asked);
    EXPECT_EQ(w.rt.text_cx->darken, c.darken) << int(c.asked);
    EXPECT_EQ(w.rt.text_cx->adaptive_contrast, c.adaptive) << int(c.asked);
    EXPECT_EQ(w.rt.commit_count, commits) << "the switch took one commit, not one per frame";
  }
}

// The thread's font setting outlives a window: each test puts it back.
struct FontSettingRestore {
  ~FontSettingRestore() { text::set_thread_font_setting("", ""); }
};

std::string shaped_family(const Window& w) {
  const commit::FlatNode& n = w.node("words");
  if (!n.text_layout || n.text_layout->run_count() == 0) return "";
  return std::string(n.text_layout->run(0).font.face->family());
}

TEST(HandlerTextSettings, AFontPairLoadsItsFamiliesForTheNextFrameAndTheSamePairReloadsNothing) {
  const FontSettingRestore restore;
  Window w(text_view);
  w.frame(0);
  ASSERT_EQ(shaped_family(w), "Inter");
  ask_next_frame(w, [](Tx& tx) { tx.text_config = {"DejaVu Serif", "DejaVu Sans Mono"}; });
  w.frame(0.016);
  w.frame(0.016);
  EXPECT_EQ(shaped_family(w), "DejaVu Serif");
  EXPECT_EQ(w.rt.text_cx->applied_sans, "DejaVu Serif");
  EXPECT_EQ(w.rt.text_cx->applied_mono, "DejaVu Sans Mono");

  const std::uint64_t generation = w.rt.text_cx->font_generation;
  const std::uint64_t commits = w.rt.commit_count;
  ask_next_frame(w, [](Tx& tx) { tx.text_config = {"DejaVu Serif", "DejaVu Sans Mono"}; });
  w.frame(0.016);
  w.frame(0.016);
  EXPECT_EQ(w.rt.text_cx->font_generation, generation);
  EXPECT_EQ(w.rt.commit_count, commits);
  EXPECT_EQ(shaped_family(w), "DejaVu Serif");
}

el::El grey_text_view(el::StateRef) {
  return el::El::column().key("app").size(320, 200).background({1, 1, 1, 1}).child(
      el::El::text("Grey").key("words").color({0.5f, 0.5f, 0.5f, 1}));
}

TEST(HandlerTextSettings, TheSrgbTextSwitchEncodesTheNextFramesGlyphColours) {
  Window w(grey_text_view);
  w.frame(0);
  ASSERT_FALSE(w.of_kind(draw::InstanceKind::Glyph).empty());
  const float linear = w.of_kind(draw::InstanceKind::Glyph).front().fill.x;
  ASSERT_NEAR(linear, 0.5f, 1e-4f);
  const struct Step {
    std::optional<bool> asked;
    float red;
  } steps[] = {
      {true, text::encode_srgb(0.5f)},
      {std::nullopt, text::encode_srgb(0.5f)},  // unset leaves the switch as it is
      {false, 0.5f},
  };
  for (const Step& step : steps) {
    ask_next_frame(w, [&](Tx& tx) { tx.srgb_text = step.asked; });
    w.frame(0.016);
    w.frame(0.016);
    const std::vector<draw::Instance> glyphs = w.of_kind(draw::InstanceKind::Glyph);
    ASSERT_FALSE(glyphs.empty());
    for (const draw::Instance& g : glyphs) EXPECT_NEAR(g.fill.x, step.red, 1e-4f) << step.asked.value_or(2);
  }
}

}  // namespace
}  // namespace kelp::runtime
