// The pill's notice bubble, drawn through the pill's own runtime as its overlay
// draws it: once its text's time is over the bubble fades out over 0.3 s,
// half drawn midway, gone after.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "kelp/tooling/element_box.h"
#include "main/testing/pill_frames.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

// How opaque the bubble's fill is, 0 to 255, read beside its text inside its padding.
int bubble_alpha(const kelp::pixels::RgbaImage& frame, const kelp::el::Rect& bubble) {
  const auto x = static_cast<std::uint32_t>(bubble.x + 6);
  const auto y = static_cast<std::uint32_t>(bubble.y + bubble.height / 2);
  return frame.pixels[(y * frame.width + x) * 4 + 3];
}

TEST(PillFade, ANoticeFadesOutOverAThirdOfASecond) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  main_window::ControllerFacts facts;
  facts.auth = main_window::Auth::SignedIn;
  facts.client_ready = true;
  // Made ahead of the clock: the notice shows until the test lets its time run out.
  facts.notice = main_window::NoticeFacts{"Signed in", main_window::MonoClock::now() + 1h, main_window::NoticeKind::Success};
  hub->publish(facts, std::nullopt);
  testing::PillFrames frames(hub, 1);
  frames.frame(0);
  const kelp::pixels::RgbaImage shown = frames.frame(1);
  const std::optional<kelp::el::Rect> bubble = kelp::tooling::element_box(frames.runtime(), "notice");
  ASSERT_TRUE(bubble.has_value());
  EXPECT_GT(bubble_alpha(shown, *bubble), 240) << "the bubble shows whole";

  facts.notice->created = main_window::MonoClock::now() - 10s;  // its two seconds are over
  hub->publish(facts, std::nullopt);
  frames.frame(0.016);
  const int midway = bubble_alpha(frames.frame(0.134), *bubble);
  EXPECT_GT(midway, 50) << "not gone at once";
  EXPECT_LT(midway, 205) << "fading";
  EXPECT_LT(bubble_alpha(frames.frame(0.25), *bubble), 8) << "gone after 0.3 s";
}

}  // namespace
}  // namespace talvo::main
