// The tooling entry of an application: which windows it lists, which names
// it refuses, and the static page it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/app/keyed_window.h"
#include "kelp/el/el.h"
#include "kelp_motion/looping.h"

namespace kelp::app {
namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// The view turns this one flag into an element key, so a test can tell from the written page which
// state the view was built from.
struct Greeting {
  bool empty = false;
};

el::El greeting_view(el::StateRef state) {
  // The key comes out as the element's id in the page: "nothing" when the flag is set, "hello"
  // otherwise. The page tests look for these two words.
  const bool empty = state.as<Greeting>().empty;
  return el::El::column()
      .key("page")
      .padding(8)
      .child(el::El("main").key(empty ? "nothing" : "hello").size(100, 30).background({0.2f, 0.3f, 0.4f, 1}));
}

AppSpec greeting_spec() {
  // Several expectations rest on these values: the 480 width is reported by the page writer, and
  // the scene names appear in declaration order in the unknown-scene message. "home" leaves the
  // initial state as it is, while "empty" sets the flag.
  return {.title = "Greeting",
          .view = greeting_view,
          .initial_state = [] { return runtime::app_state(Greeting{}); },
          .scenes = {{.name = "home", .set = [](el::StateRef) {}},
                     {.name = "empty", .set = [](el::StateRef s) { s.as<Greeting>().empty = true; }}},
          .geometry = {.width = 480, .height = 320}};
}

// Builds a declared window with the same view and scenes as the main one. The children go into the
// spec before the spec is moved into the window, which is how a nested tree is built from the
// leaves up.
std::unique_ptr<App> window(std::string key, std::vector<std::unique_ptr<App>> children = {}) {
  AppSpec spec = greeting_spec();
  spec.windows = std::move(children);
  return std::make_unique<KeyedWindow>(WindowSpec::keyed(key, std::move(spec)), true);
}

AppSpec spec_with_windows(std::vector<std::string> keys) {
  AppSpec spec = greeting_spec();
  // The keys may be empty or repeated here, since nothing checks them until App::run. The main
  // window is not in this list: App::run puts it in front.
  for (std::string& k : keys) spec.windows.push_back(window(std::move(k)));
  return spec;
}

tooling::ToolingArgs listing() {
  tooling::ToolingArgs a;
  a.list_windows = true;
  return a;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which would
// satisfy a "does not contain" check, so the tests pair each such check with one for text that
// must be there.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppRun, ListsMainAloneOrEveryWindowDepthFirst) {
  ::testing::internal::CaptureStdout();
  // With no declared windows App::run prints "main" itself and never reaches open_windows.
  ASSERT_TRUE(App::run(greeting_spec(), listing()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "main\n");

  // The tree is main, then settings holding about, then prefs. A child must follow its parent
  // before the next sibling, so about is listed ahead of prefs.
  AppSpec spec = greeting_spec();
  std::vector<std::unique_ptr<App>> about;
  about.push_back(window("about"));
  spec.windows.push_back(window("settings", std::move(about)));
  spec.windows.push_back(window("prefs"));
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(App::run(std::move(spec), listing()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "main\nsettings\nabout\nprefs\n");
}

// Keys are checked before the listing is printed, so even a run that only lists windows ends with
// status 2.
TEST(AppRunDeathTest, WindowKeysAreNonEmptyAndUnique) {
  struct KeyCase {
    std::vector<std::string> extra_keys;
    std::string message;
  };
  // "main" collides with the main window that App::run adds first. In the second case the first
  // "settings" is accepted and the third key is the one refused. The empty key is refused without
  // any other window sharing it.
  const std::vector<KeyCase> cases = {
      {{"main"}, "empty or duplicate window key: \"main\"\n"},
      {{"settings", "about", "settings"}, "empty or duplicate window key: \"settings\"\n"},
      {{""}, "empty or duplicate window key: \"\"\n"},
  };
  for (const KeyCase& c : cases)
    EXPECT_EXIT((void)App::run(spec_with_windows(c.extra_keys), listing()), ExitedWithCode(2),
                ::testing::EndsWith(c.message));
}

// The two halves take different paths and so expect different messages: an application with only
// its main window is refused in App::run, one with declared windows in selected_window.
TEST(AppRunDeathTest, WindowOptionMustNameAWindow) {
  tooling::ToolingArgs by_case;
  // Names are compared exactly, so a difference in case alone is enough to be refused, and this
  // happens before the snapshot is rendered.
  by_case.window = "Main";
  by_case.snap = "out.png";
  EXPECT_EXIT((void)App::run(greeting_spec(), by_case), ExitedWithCode(2),
              ::testing::EndsWith("no such window; this app has only 'main'\n"));
  tooling::ToolingArgs unknown;
  unknown.window = "nope";
  EXPECT_EXIT((void)App::run(spec_with_windows({"settings"}), unknown), ExitedWithCode(2),
              ::testing::EndsWith("no window \"nope\"; use --list-windows\n"));
}

TEST(AppRunDeathTest, ADesktopRunWithoutItsBackdropSaysWhyAndStops) {
  tooling::ToolingArgs desktop;
  // No window is declared, yet the desktop option alone sends App::run to open_windows, where the
  // backdrop is needed.
  desktop.desktop = "/nonexistent/backdrop.png";
  EXPECT_EXIT((void)App::run(greeting_spec(), desktop), ExitedWithCode(2),
              HasSubstr("/nonexistent/backdrop.png: No such file or directory"));
}

TEST(AppRunWindows, AWindowsOwnArgumentsReplaceTheRunsOptions) {
  // The chosen window's own list asks for no tooling output, so it opens on
  // the display (here there is none) instead of rendering the snapshot the
  // run asked for, which would have stopped the process.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  AppSpec spec = greeting_spec();
  AppSpec settings = greeting_spec();
  // These arguments name a scene and no output, so the window's own options are not a tooling run
  // and open_windows goes on to the event loop.
  settings.args = std::vector<std::string>{"--scene", "home"};
  spec.windows.push_back(std::make_unique<KeyedWindow>(WindowSpec::keyed("settings", std::move(settings)), true));
  tooling::ToolingArgs options;
  options.window = "settings";
  options.snap = "out.png";
  const auto ran = App::run(std::move(spec), options);
  // The loop's failure comes back as an error value, unlike the option mistakes above, which end
  // the process.
  ASSERT_FALSE(ran);
  EXPECT_THAT(ran.error().message(), ::testing::StartsWith("event loop: "));
}

TEST(AppRunHtml, WritesTheWindowAtItsOwnWidthInTheChosenScene) {
  const base::testing::TempDir dir("kelp-app-html");
  tooling::ToolingArgs options;
  options.html = (dir.path() / "page.html").string();
  options.scene = "empty";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(App::run(greeting_spec(), options));
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The pattern must match all of stderr, so this one line is everything the run reports. The
  // width is the 480 of the spec's geometry, as no widths were asked for.
  EXPECT_THAT(err, ::testing::MatchesRegex("kelp: wrote .*page\\.html \\([0-9]+ elements, widths \\[480\\.0\\]\\)\n"));
  const std::string page = read_file(dir.path() / "page.html");
  EXPECT_THAT(page, HasSubstr("id=\"nothing\""));
  // The absence of the other key shows that the scene was applied before the view was built.
  EXPECT_THAT(page, ::testing::Not(HasSubstr("hello")));
}

TEST(AppRunHtml, AViewThatNeverRestsIsWrittenAsItStandsAfterItsFrames) {
  const base::testing::TempDir dir("kelp-app-html-spin");
  AppSpec spec = greeting_spec();
  spec.view = [](el::StateRef) {
    return el::El("main").key("spinner").size(40, 40).background({0, 0, 0, 1}).loop(kelp_motion::LoopSpec{});
  };
  tooling::ToolingArgs options;
  options.html = (dir.path() / "spin.html").string();
  // Given in descending order on purpose: the report below lists them ascending, 320 before 640.
  options.html_widths = {640, 320};
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(App::run(std::move(spec), options));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("widths [320.0, 640.0])\n"));
  EXPECT_THAT(read_file(dir.path() / "spin.html"), HasSubstr("id=\"spinner\""));
}

// The page's runtime gets the application's hooks as the window's does: what
// the application's tick does before the page settles is on the page.
TEST(AppRunHtml, ThePageShowsWhatTheApplicationsTickDidBeforeItSettled) {
  const base::testing::TempDir dir("kelp-app-html-tick");
  AppSpec spec = greeting_spec();
  spec.on_runtime = [](runtime::Runtime& rt) {
    // exchange returns the old flag while setting it, so the first tick returns true for a changed
    // state and later ones return false. A tick that kept returning true would not let the page
    // settle.
    rt.tick = [](el::StateRef state, runtime::Tx&, double) {
      return !std::exchange(state.as<Greeting>().empty, true);
    };
  };
  tooling::ToolingArgs options;
  options.html = (dir.path() / "ticked.html").string();
  ::testing::internal::CaptureStderr();
  // No scene is chosen, so the flag starts false and only the tick can bring "nothing" onto the
  // page.
  ASSERT_TRUE(App::run(std::move(spec), options));
  ::testing::internal::GetCapturedStderr();
  const std::string page = read_file(dir.path() / "ticked.html");
  EXPECT_THAT(page, HasSubstr("id=\"nothing\""));
  EXPECT_THAT(page, ::testing::Not(HasSubstr("hello")));
}

// While a dialog is up the page holds what the user can reach: the dialog,
// not the page behind it. A link of the dialog's text is a live link only
// when its scheme is a web or mail one.
TEST(AppRunHtml, AnOpenDialogIsWrittenWithoutWhatItCoversAndItsScriptLinksStayText) {
  const base::testing::TempDir dir("kelp-app-html-dialog");
  AppSpec spec = greeting_spec();
  spec.view = [](el::StateRef) {
    // Link ranges count from zero and leave out their end: 9 to 14 covers "guide" and 22 to 26
    // covers "this". Changing these words means moving both ranges.
    const std::string words = "Read the guide or run this";
    return el::El::column()
        .key("page")
        .child(el::El("main").key("behind").size(100, 30))
        .child(el::El("region")
                   .key("dialog")
                   .on_dismiss(el::DismissFlag::Off, [](Greeting&, el::Tx&) {})
                   .child(el::El::text(words)
                              .key("note")
                              .link(9, 14, "https://talvo.test/guide")
                              .link(22, 26, " JaVa\tScRiPt:alert(1)")));
  };
  tooling::ToolingArgs options;
  options.html = (dir.path() / "dialog.html").string();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(App::run(std::move(spec), options));
  ::testing::internal::GetCapturedStderr();
  const std::string page = read_file(dir.path() / "dialog.html");
  EXPECT_THAT(page, ::testing::ContainsRegex("<section [^>]*id=\"dialog\">"));
  EXPECT_THAT(page, ::testing::Not(HasSubstr("behind")));
  // The leading space, mixed case and tab in the second address must not make it pass for a
  // permitted scheme, so "this" stays plain text.
  EXPECT_THAT(page, HasSubstr(">Read the <a href=\"https://talvo.test/guide\">guide</a> or run this</p>"));
  // The refused address must be missing from the page altogether, not merely left without a link.
  EXPECT_THAT(page, ::testing::Not(HasSubstr("alert")));
}

// Like every tooling failure, each ends the run with its message and status 2.
// The death test runs again in a process of its own, with a folder of its
// own: the messages are matched by the file names.
TEST(AppRunDeathTest, UnreadableTemplateAndUnwritablePageEndTheRun) {
  const base::testing::TempDir dir("kelp-app-html-errors");
  tooling::ToolingArgs no_template;
  no_template.html = (dir.path() / "page.html").string();
  no_template.html_template = (dir.path() / "missing.html").string();
  // The folder's name differs from run to run, so the pattern leaves it open and fixes only the
  // file name and the reason.
  EXPECT_EXIT((void)App::run(greeting_spec(), no_template), ExitedWithCode(2),
              ::testing::MatchesRegex("--html-template /[^ ]*/missing\\.html: No such file or directory\n"));

  tooling::ToolingArgs no_folder;
  // The folder "no-folder" is never created, so opening the page for writing fails; the writer is
  // not expected to make it.
  no_folder.html = (dir.path() / "no-folder" / "page.html").string();
  EXPECT_EXIT((void)App::run(greeting_spec(), no_folder), ExitedWithCode(2),
              ::testing::MatchesRegex("--html /[^ ]*/no-folder/page\\.html: No such file or directory\n"));
}

// The message lists the valid names in the order the spec declares them.
TEST(AppRunDeathTest, UnknownSceneNamesTheScenes) {
  tooling::ToolingArgs options;
  options.html = "unused.html";
  options.scene = "missing";
  EXPECT_EXIT((void)App::run(greeting_spec(), options), ExitedWithCode(2),
              ::testing::EndsWith("no scene missing; scenes: home, empty\n"));
}

}  // namespace
}  // namespace kelp::app
