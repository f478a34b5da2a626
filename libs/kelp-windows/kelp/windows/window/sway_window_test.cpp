// A main window on a headless sway: named after the program that made it,
// it takes the size of its tile and of a floating resize, and draws the whole
// of it without any input; the application's size request resizes it while
// it floats and leaves its tile alone, and a handler's resize moves it on
// its spring; Control+V typed into its field pastes what another client
// (wl-copy) put on the clipboard, and a burst of keys typed while one of its
// frames is slow lands whole. Tiled after its first frame, it fills the
// tile from the frame that takes the tile's size on; closed and activated
// again, or hidden the moment a frame left, it comes back drawn.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/run_program.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/runtime/runtime.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp_motion/looping.h"

namespace kelp::windows {
namespace {

namespace wt = platform::wayland::testing;
using testing::Desktop;
using testing::TestState;
using testing::WindowRun;

// Without an application id of its own, the window's app id is the program's name.
constexpr const char* kTileAppId = "kelp_windows_tests";
constexpr wt::Rgb kWhite{255, 255, 255};

WindowSpec tile_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo tile";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

TEST(WindowOnSway, TheWindowFillsItsTileAndAFloatingResize) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  WindowRun run(tile_spec(), testing::small_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched(); }));
  ASSERT_TRUE(run.loop().backend() == platform::Backend::Wayland);
  WindowHost& host = *run.host();
  struct Step {
    const char* name;
    std::optional<std::string> command;
  } steps[] = {
      {"tiled alone on the output", std::nullopt},
      {"floating at 320 x 240", "[app_id=kelp_windows_tests] floating enable, resize set 320 240"},
  };
  for (const Step& step : steps) {
    if (step.command) {
      ASSERT_TRUE(sway.swaymsg({*step.command})) << step.name;
    }
    std::optional<wt::View> view;
    // Drawn at the size sway gave it: the runtime lays out that many points
    // and the far corner of the view shows the window's white background.
    ASSERT_TRUE(run.until([&] {
      view = sway.view(kTileAppId);
      return view && view->width > 200 && host.idle() &&
             host.runtime().viewport == std::array<float, 2>{float(view->width), float(view->height)} &&
             sway.pixel(view->x + view->width - 4, view->y + view->height - 4) == kWhite;
    })) << step.name << ": sway " << (view ? std::to_string(view->width) + "x" + std::to_string(view->height) : "-")
        << ", drawn " << host.runtime().viewport[0] << "x" << host.runtime().viewport[1];
  }
}

TEST(WindowOnSway, TheApplicationsSizeRequestResizesAFloatingWindowAndLeavesATileAlone) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  WindowRun run(tile_spec(), testing::small_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_TRUE(run.loop().backend() == platform::Backend::Wayland);
  WindowHost& host = *run.host();
  std::optional<wt::View> view;
  const auto shows = [&](std::array<float, 2> size) {
    view = sway.view(kTileAppId);
    return view && std::array<float, 2>{float(view->width), float(view->height)} == size && host.idle() &&
           host.runtime().viewport == size &&
           sway.pixel(view->x + view->width - 4, view->y + view->height - 4) == kWhite;
  };
  const struct {
    const char* name;
    std::optional<std::string> command;  // what the user does first
    std::optional<std::array<float, 2>> before;
    InnerSize asked;
    std::optional<std::array<float, 2>> after;  // none: the tile's size stays
  } steps[] = {
      {"tiled: the compositor's size stays", std::nullopt, std::nullopt, {300, 200}, std::nullopt},
      {"floating: the window takes the size it asks for",
       "[app_id=kelp_windows_tests] floating enable, resize set 320 240", std::array<float, 2>{320, 240},
       {400, 300}, std::array<float, 2>{400, 300}},
  };
  for (const auto& step : steps) {
    if (step.command) {
      ASSERT_TRUE(sway.swaymsg({*step.command})) << step.name;
    }
    if (step.before) {
      ASSERT_TRUE(run.until([&] { return shows(*step.before); })) << step.name;
    }
    view = sway.view(kTileAppId);
    ASSERT_TRUE(view.has_value()) << step.name;
    const std::array<float, 2> tile{float(view->width), float(view->height)};
    run.app().request_size(step.asked);
    // Taken by the window's pump, then drawn at the size the window has.
    EXPECT_TRUE(run.until([&] { return !run.app().shared().has_pending() && shows(step.after.value_or(tile)); }))
        << step.name << ": sway " << (view ? std::to_string(view->width) + "x" + std::to_string(view->height) : "-")
        << ", drawn " << host.runtime().viewport[0] << "x" << host.runtime().viewport[1];
  }
}

// A handler's size request moves a floating window on its spring: sway
// shows it at sizes between the two, growing, and at the end at the size
// asked, drawn to its far corner.
TEST(WindowOnSway, AHandlersResizeMovesAFloatingWindowOnItsSpring) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  WindowRun run(tile_spec(), testing::small_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_TRUE(run.loop().backend() == platform::Backend::Wayland);
  WindowHost& host = *run.host();
  std::optional<wt::View> view;
  const auto shows = [&](std::array<float, 2> size) {
    view = sway.view(kTileAppId);
    return view && std::array<float, 2>{float(view->width), float(view->height)} == size && host.idle() &&
           !host.resizing() && host.runtime().viewport == size &&
           sway.pixel(view->x + view->width - 4, view->y + view->height - 4) == kWhite;
  };
  // Floated once sway shows the window drawn in its tile, the whole output.
  ASSERT_TRUE(run.until([&] { return shows({800, 600}); }));
  ASSERT_TRUE(sway.swaymsg({"[app_id=kelp_windows_tests] floating enable, resize set 320 240"}));
  ASSERT_TRUE(run.until([&] { return shows({320, 240}); }))
      << "sway " << (view ? std::to_string(view->width) + "x" + std::to_string(view->height) : "-") << ", drawn "
      << host.runtime().viewport[0] << "x" << host.runtime().viewport[1] << (host.resizing() ? ", resizing" : "")
      << (host.idle() ? ", idle" : "");
  run.app().send([](const el::HandlerStates&, runtime::Tx& tx) {
    tx.resize_window(480, 360, true);
    // Slow enough that frames under any load land on its way.
    tx.motion = runtime::MotionOverride{.spring = runtime::SpringSpec{1.5f, 0.0f}};
    return false;
  });
  std::vector<std::array<int, 2>> seen;
  ASSERT_TRUE(run.until([&] {
    if (const std::optional<wt::View> now = sway.view(kTileAppId);
        now && (seen.empty() || seen.back() != std::array<int, 2>{now->width, now->height}))
      seen.push_back({now->width, now->height});
    return shows({480, 360});
  })) << "sway " << (view ? std::to_string(view->width) + "x" + std::to_string(view->height) : "-") << ", drawn "
      << host.runtime().viewport[0] << "x" << host.runtime().viewport[1];
  std::size_t between = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(seen[i][0], seen[i - 1][0]) << i;
      EXPECT_GE(seen[i][1], seen[i - 1][1]) << i;
    }
    between += seen[i][0] > 320 && seen[i][0] < 480 && seen[i][1] > 240 && seen[i][1] < 360;
  }
  EXPECT_GE(between, 3u);
}

// One text field bound to the application's draft.
el::El field_view(el::StateRef state) {
  return el::El::column()
      .key("app")
      .padding(8)
      .background({1, 1, 1, 1})
      .child(el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                 .key("field")
                 .size(180, 30)
                 .bind_edit([](TestState& s) -> el::EditState& { return s.draft; }));
}

// A program the test runs on the compositor, to its end.
bool ran(std::vector<std::string> argv) {
  const auto out = base::run_program({.argv = std::move(argv),
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = false,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  return out && out->status && out->status->success();
}

TEST(WindowOnSway, ControlVInAFieldPastesWhatWlCopyOffers) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  sway.hold_keyboard();
  WindowRun run(tile_spec(), field_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_TRUE(run.loop().backend() == platform::Backend::Wayland);
  // The compositor hands the new window the keyboard some time after mapping
  // it; a key typed before that reaches no window and is lost.
  ASSERT_TRUE(run.until([&] { return run.host()->window_focused(); }));
  // Tab moves the keyboard focus into the field.
  ASSERT_TRUE(ran({"wtype", "-k", "Tab"}));
  ASSERT_TRUE(run.until([&] { return run.state().focused_key.value_or("").ends_with("field"); }));
  // wl-copy serves the clipboard from its own background process.
  ASSERT_TRUE(ran({"wl-copy", "pasted words"}));
  ASSERT_TRUE(ran({"wtype", "-M", "ctrl", "v", "-m", "ctrl"}));
  const TestState& state = run.state().state_ref().as<TestState>();
  // The paste lands whole, and no "v" is typed beside it.
  EXPECT_TRUE(run.until([&] { return state.draft.text == "pasted words" && run.host()->idle(); })) << state.draft.text;
}

// A field whose build after the first key takes a long while, as a page
// that grows with a key may on a slow machine.
el::El slow_field_view(el::StateRef state) {
  if (state.as<TestState>().draft.text.size() == 1) std::this_thread::sleep_for(std::chrono::seconds(1));
  return field_view(state);
}

// Keys typed back to back while a frame of the window is slow all land in its
// field: the compositor keeps a client's events in a small buffer and drops
// a client that lets it fill, so the socket is read while a frame runs.
TEST(WindowOnSway, AKeyBurstDuringSlowFramesLandsWhole) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  sway.hold_keyboard();
  WindowRun run(tile_spec(), slow_field_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_TRUE(run.until([&] { return run.host()->window_focused(); }));
  ASSERT_TRUE(ran({"wtype", "-k", "Tab"}));
  ASSERT_TRUE(run.until([&] { return run.state().focused_key.value_or("").ends_with("field"); }));
  std::string burst;
  for (int i = 0; i < 60; ++i) burst += "many keys ";
  ASSERT_TRUE(ran({"wtype", burst}));
  const TestState& state = run.state().state_ref().as<TestState>();
  EXPECT_TRUE(run.until([&] { return run.exited() || (state.draft.text == burst && run.host()->idle()); }))
      << state.draft.text.size() << " of " << burst.size() << " characters";
  EXPECT_FALSE(run.exited()) << "the compositor dropped the window's connection";
  EXPECT_EQ(state.draft.text, burst);
}

// The content takes every paste and notes the picture it was handed.
el::El taker_view(el::StateRef) {
  el::El root = el::El().key("taker").size(200, 120).background({1, 1, 1, 1});
  root.handlers_mut().on_paste = el::Flagged<el::PasteHandler>{
      .fn = el::PasteHandler([](const el::HandlerStates& states, const el::PasteRequest& p, el::Tx&) {
        states.get<TestState>().heard.push_back(
            p.image ? "png " + std::to_string(p.image->width) + "x" + std::to_string(p.image->height) : "no picture");
        return true;
      }),
      .flag = 1};
  return root;
}

TEST(WindowOnSway, ControlVHandsTheWindowsPasteHandlerThePictureWlCopyOffers) {
  wt::HeadlessSway sway;
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  sway.hold_keyboard();
  const base::testing::TempDir dir("kelp-sway-paste");
  pixels::RgbaImage picture{.width = 3, .height = 2};
  picture.pixels.assign(std::size_t{3} * 2 * 4, 200);
  ASSERT_TRUE(pixels::testing::write_png(dir.path() / "picture.png", picture));
  WindowRun run(tile_spec(), taker_view, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_TRUE(run.until([&] { return run.host()->window_focused(); }));
  // wl-copy serves the picture from its own background process.
  ASSERT_TRUE(ran({"sh", "-c", "wl-copy --type image/png < " + (dir.path() / "picture.png").string()}));
  ASSERT_TRUE(ran({"wtype", "-M", "ctrl", "v", "-m", "ctrl"}));
  const TestState& state = run.state().state_ref().as<TestState>();
  EXPECT_TRUE(run.until([&] { return !state.heard.empty() && run.host()->idle(); }));
  EXPECT_EQ(state.heard, std::vector<std::string>{"png 3x2"});
}



// A root without a fill of its own (the window clears to black) holding a
// white page the size of the window, as an application's kit root holds its
// window: wherever the page is not, the surface shows black.
el::El page_in_bare_root(el::StateRef) {
  return el::El()
      .key("root")
      .width_percent(1)
      .height_percent(1)
      .child(el::El().key("page").width_percent(1).height_percent(1).background({1, 1, 1, 1}));
}

// The black pixels of the window's part of the output.
int black_in(const wt::HeadlessSway& sway, const wt::View& view) {
  const std::optional<wt::Screenshot> shot = sway.screenshot();
  if (!shot) return -1;
  int black = 0;
  for (int y = view.y; y < view.y + view.height; ++y) {
    for (int x = view.x; x < view.x + view.width; ++x) black += shot->at(x, y) == wt::Rgb{0, 0, 0};
  }
  return black;
}

// sway maps a window at the size the window chose (its first configure leaves
// the size open) and tiles it after its first frame: from the frame that has
// the tile's size on, the page fills the tile, drawn at once at its new size
// rather than growing there from the old one.
TEST(WindowOnSway, FromTheFrameThatTakesItsTileOnTheWindowFillsIt) {
  wt::HeadlessSway sway(wt::OutputSize{1600, 1000});
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  sway.use();
  WindowSpec spec = tile_spec();
  spec.size = Points{400, 300};
  WindowRun run(spec, page_in_bare_root, Desktop::environment);
  ASSERT_EQ(run.failure(), "");
  // The loop stands still between the checks: sway shows the frame presented last.
  std::optional<wt::View> view;
  std::uint64_t before_tile = 0;  // the frames presented before the window had its tile's size
  ASSERT_TRUE(run.until([&] {
    WindowHost* host = run.host();
    if (host == nullptr) return false;
    if (host->runtime().viewport != std::array<float, 2>{1600, 1000}) {
      before_tile = host->presented_frames();
      return false;
    }
    view = sway.view(kTileAppId);
    return view && view->width == 1600 && host->presented_frames() > before_tile;
  }));
  WindowHost& host = *run.host();
  const std::uint64_t tiled = before_tile + 1;
  // This frame and each that follows until the window rests.
  for (std::uint64_t frame = tiled;; ++frame) {
    ASSERT_TRUE(run.until([&] { return host.presented_frames() >= frame; }));
    EXPECT_EQ(black_in(sway, *view), 0) << "frame " << frame - tiled << " after the tile's size";
    if (host.idle() || frame > tiled + 60) break;
  }
}

// The small view with a box that sweeps to and fro while it shows: the window draws on.
el::El sweeping_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El()
                 .key("box")
                 .size(20, 20)
                 .background({0.05f, 0.15f, 0.55f, 1})
                 .loop({.curve = kelp_motion::curve::Sweep{.from = {0, 0}, .to = {8, 0}}, .period = 1}));
}

// A window closed by the compositor hides; the application's activation
// brings it back on the surface it had. The new role gets its configure
// before a frame reaches the surface, and the window draws again, whether it
// went while at rest or while it drew on (a frame of it still waiting for
// the compositor), or was hidden by the application the moment a frame left:
// the compositor never answers a frame of a surface it no longer shows.
TEST(WindowOnSway, AClosedWindowActivatedAgainComesBackDrawn) {
  const struct {
    const char* name;
    runtime::RootView view;
    bool hidden_after_a_frame = false;
  } cases[] = {
      {"closed at rest", testing::small_view},
      {"closed while it draws on", sweeping_view},
      {"hidden as a frame leaves", sweeping_view, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wt::HeadlessSway sway;
    const base::testing::ScopedEnv display("WAYLAND_DISPLAY", sway.display());
    const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
    sway.use();
    WindowSpec spec = tile_spec();
    spec.hide_on_close = true;
    WindowRun run(spec, c.view, Desktop::environment);
    ASSERT_EQ(run.failure(), "");
    const auto drawn = [&] {
      const std::optional<wt::View> view = sway.view(kTileAppId);
      return view && view->width == 800 && sway.pixel(view->x + view->width - 4, view->y + view->height - 4) == kWhite;
    };
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && drawn(); }));
    // The host goes with the loop when the compositor ends the connection: it is looked up each time.
    for (int round = 0; round < 2; ++round) {
      if (c.hidden_after_a_frame) {
        const std::uint64_t presented = run.host()->presented_frames();
        ASSERT_TRUE(run.until([&] {
          if (run.host()->presented_frames() == presented) return false;
          run.host()->hide();
          return true;
        }));
      } else {
        ASSERT_TRUE(sway.swaymsg({"[app_id=kelp_windows_tests] kill"}));
      }
      ASSERT_TRUE(run.until([&] { return !run.host()->visible() && !sway.view(kTileAppId); })) << "round " << round;
      const std::uint64_t before = run.host()->presented_frames();
      run.app().activate();
      EXPECT_TRUE(run.until([&] { return run.host() && run.host()->presented_frames() > before && drawn(); }))
          << "round " << round;
      ASSERT_FALSE(run.exited()) << "the connection stays";
    }
  }
}

}  // namespace
}  // namespace kelp::windows
