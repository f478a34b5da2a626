// The search palette in the main window's own runtime, pressed in the frame it
// appears: Primary+K opens it fading in from nothing, and a press meant for it,
// or for a result that a query just brought up, reaches it instead of counting
// as a press outside that closes the palette.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "kelp/input/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main_window/look.h"
#include "main_window/views.h"

namespace talvo::main {
namespace {

using kelp::el::KeyEvent;
using main_window::MainWindow;

class PalettePress : public ::testing::Test {
 protected:
  void SetUp() override { open_window(); }
  // A fresh runtime of the window on its first page.
  void open_window() {
    link_->facts.auth = main_window::Auth::SignedIn;
    link_->facts.client_ready = true;
    link_->records.revision = 1;
    link_->records.loading = false;
    link_->records.scope = "acct";
    link_->records.setup_status = "complete";
    rt_ = main_window_runtime(MainWindow(link_), false, main_window::kMainWidth, main_window::kMainHeight, 1);
    frame();
    frame(0.5);
  }
  // One frame of `seconds`, stepped before input, so what a commit shows starts at rest.
  void frame(double seconds = 0.016) { rt_->frame(seconds, 0.0); }
  MainWindow& window() { return rt_->state_ref().as<MainWindow>(); }
  void key(KeyEvent k) {
    kelp::input::push_window_event(*rt_, k);
    frame();
  }
  void open_palette() { key(KeyEvent{.key = kelp::el::CommandKey{'k'}, .cmd = true, .ctrl = true}); }
  // The element keyed `key` as the last frame drew it; none when it is gone or leaving.
  std::optional<kelp::runtime::ElementSnapshot> drawn(const std::string& key) const {
    for (kelp::runtime::ElementSnapshot& e : kelp::links::tooling_elements(*rt_)) {
      if (e.key == key && !e.leaving) return e;
    }
    return std::nullopt;
  }
  // A press and release at (x, y), handled by the next frame.
  void click(float x, float y) {
    kelp::pointer::motion(*rt_, true, x, y);
    kelp::pointer::button(*rt_, x, y);
    kelp::pointer::button_release(*rt_, x, y);
    frame();
  }

  std::shared_ptr<main_window::HeldLink> link_ = std::make_shared<main_window::HeldLink>();
  std::unique_ptr<kelp::runtime::Runtime> rt_;
};

TEST_F(PalettePress, APressInThePalettesFirstFrameIsInsideIt) {
  struct Case {
    const char* what;
    bool on_field;  // else at (dx, dy) from the card's bottom left corner
    float dx, dy;
    bool stays_open;
  };
  const Case cases[] = {
      {"the query field", true, 0, 0, true},
      {"the card's footer, away from its controls", false, 320, -8, true},
      {"the scrim beside the card", false, -24, -8, false},
  };
  for (const Case& c : cases) {
    open_window();
    open_palette();
    ASSERT_TRUE(window().palette) << c.what;
    const auto card = drawn("palette");
    const auto field = drawn("palette-query");
    ASSERT_TRUE(card && field) << c.what;
    ASSERT_LE(card->opacity, 0.001f) << c.what << ": the palette fades in from nothing";
    const kelp::el::Rect f = field->rect, k = card->rect;
    if (c.on_field) {
      click(f.x + f.width / 2, f.y + f.height / 2);
    } else {
      click(k.x + c.dx, k.y + k.height + c.dy);
    }
    EXPECT_EQ(static_cast<bool>(window().palette), c.stays_open) << c.what;
    if (c.on_field) {
      EXPECT_TRUE(rt_->focused_key && rt_->focused_key->starts_with(field->key_path + "/"))
          << "the press put the keys in the query field, not in " << rt_->focused_key.value_or("nothing");
    }
  }
}

TEST_F(PalettePress, AResultPressedInTheFrameItAppearsOpensItsPage) {
  open_palette();
  for (int k = 0; k < 8; ++k) frame(0.25);
  const auto field = drawn("palette-query");
  ASSERT_TRUE(field);
  click(field->rect.x + field->rect.width / 2, field->rect.y + field->rect.height / 2);
  // Nothing matches the query until its last letter is taken back: the first
  // result comes with that key, drawn fading in from nothing.
  for (const char ch : std::string("themeq")) key(KeyEvent{.key = kelp::el::TextKey{std::string(1, ch)}});
  ASSERT_FALSE(drawn("palette-hit-0")) << "nothing matches " << window().palette->text;
  for (int k = 0; k < 8; ++k) frame(0.25);  // the results of "theme" have left
  key(KeyEvent{.key = kelp::el::NamedKey::Backspace});
  ASSERT_EQ(window().palette->text, "theme");
  const auto result = drawn("palette-hit-0");
  ASSERT_TRUE(result);
  ASSERT_LE(result->opacity, 0.001f) << "the result fades in from nothing";
  click(result->rect.x + result->rect.width / 2, result->rect.y + result->rect.height / 2);
  EXPECT_FALSE(window().palette) << "opening a result closes the palette";
  EXPECT_EQ(window().page, main_window::kPageSettings);
}

}  // namespace
}  // namespace talvo::main
