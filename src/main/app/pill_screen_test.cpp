// The pill's bubbles as a headless sway shows them, read back from its output:
// the heard word of a suggestion is struck through, and a notice wraps within
// its bubble onto at most two lines.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "main/app/app_windows.h"
#include "main/testing/pill_output.h"

namespace talvo::main {
namespace {

using kelp::platform::wayland::testing::Screenshot;
using namespace std::chrono_literals;

class PillOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_.failure(), "");
    // The test run takes the attach hook for itself; the application's shows the pill there.
    run_.handle().show();
    ASSERT_TRUE(run_.until([&] { return host().shown() && host().presented_frames() >= 1 && host().idle(); }));
  }

  kelp::windows::overlay::OverlayHost& host() { return run_.host(); }
  // Made ahead of the test's clock, so what it shows neither fades nor counts down while it is read.
  static main_window::Instant ahead() { return main_window::MonoClock::now() + 1h; }
  void publish(const std::function<void(main_window::ControllerFacts&)>& change) {
    main_window::ControllerFacts facts;
    facts.auth = main_window::Auth::SignedIn;
    facts.client_ready = true;
    change(facts);
    hub_->publish(facts, std::nullopt);
  }
  // Where the text node showing `text` was laid out, in the overlay's points.
  std::optional<kelp::commit::Rect> text_rect(std::string_view text) {
    for (const kelp::commit::FlatNode& n : host().runtime().nodes) {
      if (n.text && n.text->text == text) return n.rect;
    }
    return std::nullopt;
  }
  std::optional<kelp::commit::Rect> keyed_rect(std::string_view key) {
    for (const kelp::commit::FlatNode& n : host().runtime().nodes) {
      if (n.key == key) return n.rect;
    }
    return std::nullopt;
  }
  // The output's pixels over `r` (overlay points).
  std::optional<Screenshot> shot(const kelp::commit::Rect& r) {
    return run_.sway().capture(testing::kPillLeft + static_cast<int>(r.x0), testing::kPillTop + static_cast<int>(r.y0),
                               static_cast<int>(std::ceil(r.x1 - r.x0)), static_cast<int>(std::ceil(r.y1 - r.y0)));
  }

  std::shared_ptr<controller::WindowHub> hub_ = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  kelp::windows::overlay::testing::OverlayRun run_{pill_overlay_spec(hub_), kelp::windows::overlay::testing::Desktop::Sway};
};

// The largest share of one pixel row of `s` in the colour `rgb`.
double widest_row_in(const Screenshot& s, std::uint32_t rgb) {
  double widest = 0;
  for (int y = 0; y < s.height; ++y) {
    int n = 0;
    for (int x = 0; x < s.width; ++x) n += testing::close_to(s.at(x, y), testing::output_colour(rgb), 24) ? 1 : 0;
    widest = std::max(widest, static_cast<double>(n) / s.width);
  }
  return widest;
}

TEST_F(PillOnSway, TheHeardWordOfASuggestionIsStruckThroughOverItsWholeLength) {
  publish([](main_window::ControllerFacts& f) { f.suggestion = main_window::SuggestionFacts{"kelb", "kelp", ahead()}; });
  std::optional<Screenshot> heard, replacement;
  ASSERT_TRUE(run_.until([&] {
    const std::optional<kelp::commit::Rect> h = text_rect("kelb"), r = text_rect("kelp");
    if (!h || !r || !host().idle()) return false;
    heard = shot(*h);
    replacement = shot(*r);
    return heard && replacement && widest_row_in(*replacement, 0xFFFFFF) > 0.2;
  })) << "the suggestion shows";
  // One row of the heard word is its colour from end to end: the line through it.
  EXPECT_GE(widest_row_in(*heard, 0x8F8599), 0.9);
  // The replacement beside it, in white, is not struck: no row of it is white from end to end.
  EXPECT_LT(widest_row_in(*replacement, 0xFFFFFF), 0.6);
}

// The rows of `s` that hold light text pixels, counted as bands of rows with gaps between.
int text_lines_in(const Screenshot& s) {
  int lines = 0;
  bool in_line = false;
  for (int y = 0; y < s.height; ++y) {
    bool lit = false;
    for (int x = 0; x < s.width && !lit; ++x) lit = testing::lightness(s.at(x, y)) > 110;
    if (lit && !in_line) ++lines;
    in_line = lit;
  }
  return lines;
}

// The rightmost column of `s` that holds a light text pixel, or -1.
int last_lit_column_in(const Screenshot& s) {
  for (int x = s.width - 1; x >= 0; --x) {
    for (int y = 0; y < s.height; ++y) {
      if (testing::lightness(s.at(x, y)) > 110) return x;
    }
  }
  return -1;
}

TEST_F(PillOnSway, ANoticeWrapsWithinItsBubbleOntoAtMostTwoLines) {
  struct Case {
    std::string text;
    int lines;
  };
  const Case cases[] = {
      {"Signed in", 1},
      // What a failed shortcut at start-up says: its last words go onto the second line.
      {"Could not reserve the shortcut through Wayland Global Shortcuts portal. Click the Talvo indicator.", 2},
      {"Could not reserve the shortcut through Wayland Global Shortcuts portal, nor through the desktop's own "
       "settings, nor through the X server beside it. Click the Talvo indicator.",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    publish([&](main_window::ControllerFacts& f) {
      f.notice = main_window::NoticeFacts{c.text, ahead(), main_window::NoticeKind::Error};
    });
    std::optional<Screenshot> bubble;
    ASSERT_TRUE(run_.until([&] {
      const std::optional<kelp::commit::Rect> r = keyed_rect("notice");
      if (!r || !text_rect(c.text) || !host().idle()) return false;
      bubble = shot(*r);
      return bubble && text_lines_in(*bubble) == c.lines;
    })) << "lines drawn: " << (bubble ? text_lines_in(*bubble) : -1);
    // Inside the bubble's 14-point padding: nothing of the text runs past its right edge.
    EXPECT_LT(last_lit_column_in(*bubble), bubble->width - 10);
    EXPECT_LE(bubble->width, 432);
  }
}

}  // namespace
}  // namespace talvo::main
