// The pill's overlay as the application declares it, on an X server of the
// test's own: once shown, a change of the controller's facts
// wakes it and is drawn in its next frame, and the screen shows it (read back
// from the X server). Its glyph atlas takes memory only once a frame draws text.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "main/app/app_windows.h"
#include "main/testing/pill_screen.h"
#include "pill/pill.h"

namespace talvo::main {
namespace {

TEST(PillOverlay, ShowsFromTheStartAndDrawsTheNextFrameAfterAPress) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  main_window::ControllerFacts idle;
  idle.auth = main_window::Auth::SignedIn;
  idle.client_ready = true;
  hub->publish(idle, std::nullopt);
  kelp::windows::overlay::testing::OverlayRun run(pill_overlay_spec(hub));
  ASSERT_EQ(run.failure(), "");
  kelp::windows::overlay::OverlayHost& host = run.host();
  // The test run takes the attach hook for itself; the application's shows the pill there.
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  const auto pill = [&]() -> const pill::Pill& { return host.runtime().handler_states().get<pill::Pill>(); };
  EXPECT_FALSE(pill().model.expanded) << "collapsed to its dot while nothing happens";
  // What the screen shows over the pill's window.
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> reader(xcb_connect(nullptr, nullptr),
                                                                          &xcb_disconnect);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(reader.get())).data->root;
  const auto look = [&] {
    const std::optional<testing::PillWindow> window = testing::find_pill_window(reader.get(), root);
    const std::optional<testing::PillShot> shot = window ? testing::x11_shot(reader.get(), root, *window) : std::nullopt;
    return shot ? testing::look_of(*shot) : testing::PillLook{};
  };
  EXPECT_TRUE(run.until([&] { return look().rest(); })) << testing::describe(look());
  const kelp::text::GlyphAtlas& atlas = host.runtime().text_cx->atlas;
  EXPECT_TRUE(atlas.page(0).pixels.empty()) << "the dot draws no text";

  // The press reached the controller: it records.
  const std::uint64_t before = host.presented_frames();
  main_window::ControllerFacts recording = idle;
  recording.phase = main_window::Phase::Recording;
  hub->publish(recording, std::nullopt);
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > before; }));
  EXPECT_TRUE(pill().model.recording);
  EXPECT_TRUE(pill().model.expanded);
  EXPECT_TRUE(run.until([&] { return look().recording(); })) << testing::describe(look());
  EXPECT_TRUE(atlas.page(0).pixels.empty()) << "the recording bars draw no text";

  // Writing shows its word: the atlas page comes with its glyphs.
  main_window::ControllerFacts writing = idle;
  writing.phase = main_window::Phase::Writing;
  hub->publish(writing, std::nullopt);
  ASSERT_TRUE(run.until([&] { return pill().model.busy && !atlas.page(0).pixels.empty(); }));
  EXPECT_TRUE(run.until([&] { return look().writing(); })) << testing::describe(look());
  EXPECT_GT(atlas.page(0).written_end, 0u);
  EXPECT_FALSE(atlas.glyph_slots.empty());
}

}  // namespace
}  // namespace talvo::main
