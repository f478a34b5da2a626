// The text rendering mode a window declares reaches the glyphs it draws, on a
// real X server (Xvfb): the glyphs of its first frames are rasterised hinted,
// with single-precision curves, and with darkened stems in mode 0 or with a
// coverage adapted to their colour in any other mode (the default). A mode a
// handler asks for before the window draws anything holds over the declared one.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/tx.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

constexpr std::uint8_t kDarken = 1, kReemitCurves = 2, kHint = 4;

std::set<std::uint8_t> raster_flags_drawn(const text::TextCx& cx) {
  std::set<std::uint8_t> flags;
  for (const auto& [key, slot] : cx.atlas.glyph_slots) flags.insert(key.raster_flags);
  return flags;
}

TEST(WindowTextRenderMode, TheDeclaredModeRasterisesTheWindowsGlyphs) {
  const struct {
    const char* name;
    std::optional<std::uint8_t> declared;
    std::uint8_t flags;
    std::uint8_t other_mode_flags;
    bool adaptive_contrast;
  } cases[] = {
      {"no mode declared: mode 1", std::nullopt, kReemitCurves | kHint, kDarken | kReemitCurves | kHint, true},
      {"mode 0", 0, kDarken | kReemitCurves | kHint, kReemitCurves | kHint, false},
  };
  for (const auto& c : cases) {
    WindowSpec spec;
    spec.key = "main";
    spec.title = "Talvo text rendering";
    spec.size = Points{200, 120};
    spec.text_render_mode = c.declared;
    WindowRun run(std::move(spec));
    ASSERT_EQ(run.failure(), "") << c.name;
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); })) << c.name;
    const text::TextCx& cx = *run.host()->runtime().text_cx;
    EXPECT_EQ(cx.adaptive_contrast, c.adaptive_contrast) << c.name;
    const std::set<std::uint8_t> drawn = raster_flags_drawn(cx);
    EXPECT_TRUE(drawn.contains(c.flags)) << c.name;
    EXPECT_FALSE(drawn.contains(c.other_mode_flags)) << c.name;
  }
}

// The message runs from the application's inbox as the window starts, before
// any text of the window is drawn; the host's own writes of the mode it
// declares (on focus, on each redraw) do not undo the handler's request.
TEST(WindowTextRenderMode, AModeAHandlerAsksBeforeTheFirstFrameHoldsOverTheDeclaredOne) {
  const struct {
    const char* name;
    std::optional<std::uint8_t> declared;
    std::uint8_t asked;
    std::uint8_t flags;
    std::uint8_t declared_flags;
  } cases[] = {
      {"mode 0 over the default", std::nullopt, 0, kDarken | kReemitCurves | kHint, kReemitCurves | kHint},
      {"mode 1 over mode 0", 0, 1, kReemitCurves | kHint, kDarken | kReemitCurves | kHint},
  };
  for (const auto& c : cases) {
    WindowSpec spec;
    spec.key = "main";
    spec.title = "Talvo text rendering";
    spec.size = Points{200, 120};
    spec.text_render_mode = c.declared;
    const runtime::Runtime* window = nullptr;
    WindowRun run(std::move(spec), testing::small_view, testing::Desktop::own_x_server,
                  [&](runtime::Runtime& rt) { window = &rt; });
    ASSERT_EQ(run.failure(), "") << c.name;
    std::optional<bool> nothing_drawn_yet;
    run.app().send([&](const el::HandlerStates&, runtime::Tx& tx) {
      nothing_drawn_yet = window != nullptr && window->text_cx->atlas.glyph_slots.empty();
      tx.text_rendering = c.asked;
      return true;
    });
    ASSERT_TRUE(run.until([&] { return nothing_drawn_yet && run.host()->launched() && run.host()->idle(); })) << c.name;
    ASSERT_TRUE(*nothing_drawn_yet) << c.name;
    const text::TextCx& cx = *run.host()->runtime().text_cx;
    EXPECT_EQ(cx.render_mode, c.asked) << c.name;
    EXPECT_EQ(cx.darken, c.asked == 0) << c.name;
    const std::set<std::uint8_t> drawn = raster_flags_drawn(cx);
    EXPECT_TRUE(drawn.contains(c.flags)) << c.name;
    EXPECT_FALSE(drawn.contains(c.declared_flags)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
