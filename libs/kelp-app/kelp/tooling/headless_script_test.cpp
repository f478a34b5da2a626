// What a script does in a headless run beyond the window's own input: it
// presses the application's registered global shortcuts through their
// handlers and opens the application again through its reopen callback. The
// snapshot shows what the handler or the callback changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

// The one bit of state these tests watch. The view reads it and a shortcut handler or the reopen
// callback sets it, so the colour of the left half tells whether that code ran: red while false,
// blue once true.
struct Halves {
  bool swapped = false;
};

// Compared exactly, without tolerance: the view uses only opaque colours whose channels are 0 or
// 1, which are 0 or 255 in the image.
const std::array<std::uint8_t, 4> kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// Red then blue, or blue then red once swapped.
app::AppSpec halves_spec() {
  return {.title = "Halves",
          .view =
              [](el::StateRef s) {
                // Read anew on each call of the view, so a change made by a handler shows in the
                // next tree built. Only the colours trade places; the two 20-point halves stay
                // put.
                const bool swapped = s.as<Halves>().swapped;
                const el::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
                return el::El::group()
                    .direction(el::FlexDirection::Row)
                    .size(40, 30)
                    .child(el::El().size(20, 30).background(swapped ? blue : red))
                    .child(el::El().size(20, 30).background(swapped ? red : blue));
              },
          .initial_state = [] { return runtime::app_state(Halves{}); },
          .geometry = {.width = 40, .height = 30}};
}

ToolingArgs snap_after(const base::testing::TempDir& dir, const std::string& script_text) {
  const std::filesystem::path script = dir.path() / "script.json";
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before a run opens it.
  std::ofstream(script) << script_text;
  ToolingArgs options;
  options.script = script.string();
  options.snap = (dir.path() / "snap.png").string();
  // One pixel per point, which keeps the 40 x 30 window at 40 x 30 pixels and the seam between the
  // halves at x = 20.
  options.scale = 1;
  return options;
}

// Needs a finished run, since it reads the snapshot back from disk. Pixel (2, 2) lies well inside
// the left half, which covers x 0 to 19.
std::array<std::uint8_t, 4> left_pixel(const ToolingArgs& options) {
  return pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 2, 2);
}

// Registers through the spec's own handle, so call it before the run and pass that same spec to
// the run.
void swap_on_chord(const app::AppSpec& spec, std::string_view chord) {
  shortcuts::shortcuts_of(spec.handle.weak().lock())
      ->add(chord, [](const el::HandlerStates& states, runtime::Tx&) { states.primary.as<Halves>().swapped = true; });
}

TEST(HeadlessScript, AScriptedChordRunsTheGlobalShortcutRegisteredForIt) {
  const base::testing::TempDir dir("kelp-headless-shortcut");
  app::AppSpec spec = halves_spec();
  swap_on_chord(spec, "ctrl+alt+k");
  const ToolingArgs options = snap_after(dir, R"([{"t":0.2,"shortcut":"ctrl+alt+k"}])");
  ::testing::internal::CaptureStderr();
  run(spec, options, false);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(left_pixel(options), kBlue);
}

// The spec and its shortcut are set up inside the death test's statement, so registration and run
// happen together in the child process that exits.
TEST(HeadlessScriptDeathTest, AChordWithNoShortcutOfItsOwnEndsTheRun) {
  const base::testing::TempDir dir("kelp-headless-shortcut-none");
  // The same key under other modifiers is another chord.
  EXPECT_EXIT(
      {
        app::AppSpec spec = halves_spec();
        swap_on_chord(spec, "ctrl+alt+k");
        run(spec, snap_after(dir, R"([{"t":0.2,"shortcut":"ctrl+k"}])"), false);
      },
      ::testing::ExitedWithCode(2), ::testing::EndsWith("script shortcut: unknown shortcut registration\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "snap.png"));
}

TEST(HeadlessScript, AScriptedReopenCallsTheApplicationsReopenCallback) {
  const base::testing::TempDir dir("kelp-headless-reopen");
  const struct {
    const char* name;
    bool declared;
    std::array<std::uint8_t, 4> left;
  } cases[] = {
      {"with a callback", true, kBlue},
      {"without one nothing happens", false, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::AppSpec spec = halves_spec();
    // Empty until the callback runs, which tells "never called" apart from "called with false". It
    // is shared because the callback keeps its own reference to it.
    auto showing = std::make_shared<std::optional<bool>>();
    if (c.declared)
      spec.reopen = el::SharedFn<bool(el::HS, bool, el::Tx&)>([showing](el::HS states, bool shown, el::Tx&) {
        *showing = shown;
        states.primary.as<Halves>().swapped = true;
        return true;
      });
    const ToolingArgs options = snap_after(dir, R"([{"t":0.2,"reopen":true}])");
    ::testing::internal::CaptureStderr();
    run(spec, options, false);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(left_pixel(options), c.left);
    // A headless window always shows.
    EXPECT_EQ(*showing, c.declared ? std::optional<bool>(true) : std::nullopt);
  }
}

}  // namespace
}  // namespace kelp::tooling::headless
