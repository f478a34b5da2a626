// A scripted chord in a --desktop run reaches the global shortcut that the
// application of one of its windows registered, whichever window has the
// keys; a chord no application registered ends the run. Read back through
// the element tree's "windows" array: the shortcut's handler closes its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/windows/window/host.h"

namespace kelp::desktop::shortcut_chords {
namespace {

// The windows need no state of their own: the tests look only at whether they are visible.
struct Note {};

// A window of its own application whose chord closes it (it hides on close).
app::AppSpec closing_on(const std::string& key, float x, std::string_view chord) {
  app::AppSpec spec{.title = key,
                    .view = [](el::StateRef) { return el::El().size(200, 120).background({0.9f, 0.9f, 0.9f, 1}); },
                    .initial_state = [] { return runtime::app_state(Note{}); },
                    .geometry = {.width = 200,
                                 .height = 120,
                                 .placement = displays::Placement{
                                     .position = displays::FrameIn{.x = x, .y = 20, .width = 200, .height = 120}}}};
  // A closed window is hidden rather than gone, so the tree still lists it, with "visible" false.
  // The expected maps count on that entry.
  spec.platform_window = [](windows::WindowSpec& w) { w.hide_on_close = true; };
  // The shortcut is added through this application's own handle, before the run starts. Each call
  // makes a separate spec, so "main" and "notes" register their chords apart from each other.
  shortcuts::shortcuts_of(spec.handle.weak().lock())
      ->add(chord, [](const el::HandlerStates&, runtime::Tx& tx) { tx.close_window(); });
  return spec;
}

// The second application rides along as a keyed window of the first. Its geometry is copied before
// `notes` is moved from; in points the windows span x 20 to 220 and 240 to 440, so they don't
// overlap.
app::AppSpec two_applications() {
  app::AppSpec spec = closing_on("main", 20, "ctrl+alt+m");
  app::WindowSpec notes = app::WindowSpec::keyed("notes", closing_on("notes", 240, "ctrl+alt+n"));
  notes.geometry = notes.app.geometry;
  spec.windows.push_back(std::make_unique<app::KeyedWindow>(std::move(notes), true));
  return spec;
}

// Writes the input files and returns options that name them by path only, so the caller must keep
// `dir` alive through the run and the reading of the tree.
tooling::ToolingArgs desktop_run(const base::testing::TempDir& dir, const std::string& script) {
  pixels::RgbaImage backdrop{.width = 480, .height = 160};
  backdrop.pixels.assign(std::size_t{480} * 160 * 4, 90);
  EXPECT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before a run opens it.
  std::ofstream(dir.path() / "script.json") << script;
  tooling::ToolingArgs options;
  options.desktop = (dir.path() / "backdrop.png").string();
  options.script = (dir.path() / "script.json").string();
  options.tree = (dir.path() / "tree.json").string();
  options.scale = 1;
  // The scripts press their chord at 0.1 s, which leaves 0.4 s for the handler to take effect
  // before this moment.
  options.at = tooling::TimeRef{.seconds = 0.5};
  return options;
}

std::map<std::string, bool> visible_windows(const std::filesystem::path& tree_file) {
  std::ifstream in(tree_file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto tree = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  std::map<std::string, bool> out;
  // An unreadable tree gives an empty map, which equals none of the expected ones, so the caller's
  // comparison fails.
  if (!tree) return out;
  for (const json::Value& w : *tree->as_object()->at("windows").as_array())
    out[*w.as_object()->at("key").as_string()] = *w.as_object()->at("visible").as_bool();
  return out;
}

TEST(DesktopShortcuts, AChordRunsTheShortcutItsApplicationRegistered) {
  // Each case closes one window and expects the other to stay visible, so a chord that reached
  // both applications, or the wrong one, would fail.
  const struct {
    const char* chord;
    std::map<std::string, bool> visible;
  } cases[] = {
      {"ctrl+alt+n", {{"main", true}, {"notes", false}}},
      {"ctrl+alt+m", {{"main", false}, {"notes", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chord);
    const base::testing::TempDir dir("desktop-shortcuts");
    // For the first case the script reads [{"t":0.1,"shortcut":"ctrl+alt+n"}].
    const tooling::ToolingArgs options =
        desktop_run(dir, std::string(R"([{"t":0.1,"shortcut":")") + c.chord + R"("}])");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto ran = app::App::run(two_applications(), options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    (void)::testing::internal::GetCapturedStdout();
    // Ends the test here if the run failed, with its stderr as the message, instead of reading a
    // tree that may not have been written.
    ASSERT_TRUE(ran) << said;
    EXPECT_EQ(visible_windows(dir.path() / "tree.json"), c.visible) << said;
  }
}

TEST(DesktopShortcutsDeathTest, AChordNoApplicationRegisteredEndsTheRun) {
  const base::testing::TempDir dir("desktop-shortcuts-none");
  const tooling::ToolingArgs options = desktop_run(dir, R"([{"t":0.1,"shortcut":"ctrl+alt+k"}])");
  // The run ends the process, so it is carried out in a child process; GoogleTest matches that
  // child's exit code and stderr, and no capture is needed here.
  EXPECT_EXIT((void)app::App::run(two_applications(), options), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("script shortcut: unknown shortcut registration\n"));
}

}  // namespace
}  // namespace kelp::desktop::shortcut_chords
