// The application's menu bar through the application's own runs: a headless
// run serves it in-process, where a scripted menu step picks an item by id or
// title and its action changes the window's state; a real window under Xvfb
// reports once that this desktop shows no native menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::app {
namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

struct Picks {
  std::string last = "none";
};

void picked_open(el::StateRef s, runtime::Tx&) { s.as<Picks>().last = "open"; }
void picked_recent(el::StateRef s, runtime::Tx&) { s.as<Picks>().last = "recent"; }

el::El picks_view(el::StateRef state) {
  return el::El::column().key("page").padding(8).child(
      el::El("main").key("picked-" + state.as<Picks>().last).size(60, 20).background({0.2f, 0.3f, 0.4f, 1}));
}

// Open (by id "open"), a separator, two items titled Recent and a disabled Save.
std::vector<native_menu::MenuItem> file_menu() {
  const native_menu::MenuPlace file = native_menu::TitledMenu{.title = "File"};
  return {{.id = "open", .title = "Open", .menu = file, .action = picked_open},
          {.id = "", .title = "", .menu = file, .separator = true},
          {.id = "recent-a", .title = "Recent", .menu = file, .action = picked_recent},
          {.id = "recent-b", .title = "Recent", .menu = file, .action = picked_recent},
          {.id = "save", .title = "Save", .menu = file, .enabled = false, .action = picked_open}};
}

AppSpec picks_spec(std::vector<native_menu::MenuItem> bar) {
  return {.title = "Picks",
          .view = picks_view,
          .initial_state = [] { return runtime::app_state(Picks{}); },
          .geometry = {.width = 200, .height = 100},
          .menu_bar = std::move(bar)};
}

std::string read_tree_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

tooling::ToolingArgs menu_step(const base::testing::TempDir& dir, const std::string& name) {
  std::ofstream(dir.path() / "script.json") << R"([{"t":0.1,"menu":")" << name << R"("}])";
  tooling::ToolingArgs options;
  options.script = (dir.path() / "script.json").string();
  options.tree = (dir.path() / "tree.json").string();
  return options;
}

TEST(MenuBarHeadless, AScriptedStepRunsThePickedItemsAction) {
  struct PickCase {
    const char* name;
    const char* picked_key;
  } cases[] = {
      {"open", "picked-open"},      // by id
      {"Open", "picked-open"},      // by title
      {"recent-b", "picked-recent"},  // a shared title's item, by its id
  };
  // The same steps in a headless run of the one window and in a desktop run.
  for (const bool desktop : {false, true}) {
    for (const PickCase& c : cases) {
      const base::testing::TempDir dir("kelp-menu-pick");
      tooling::ToolingArgs options = menu_step(dir, c.name);
      if (desktop) {
        pixels::RgbaImage backdrop{.width = 300, .height = 200};
        backdrop.pixels.assign(std::size_t{300} * 200 * 4, 90);
        ASSERT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
        options.desktop = (dir.path() / "backdrop.png").string();
        options.scale = 1;
      }
      ASSERT_TRUE(App::run(picks_spec(file_menu()), options)) << c.name << (desktop ? " on the desktop" : "");
      const std::string tree = read_tree_file(*options.tree);
      EXPECT_THAT(tree, HasSubstr(c.picked_key)) << c.name << (desktop ? " on the desktop" : "");
      EXPECT_THAT(tree, ::testing::Not(HasSubstr("picked-none"))) << c.name << (desktop ? " on the desktop" : "");
    }
  }
}

TEST(MenuBarHeadlessDeathTest, AStepTheBarRefusesEndsTheRunWithItsReason) {
  std::vector<native_menu::MenuItem> twice = file_menu();
  twice[2].id = "open";
  struct RefusalCase {
    std::vector<native_menu::MenuItem> bar;
    const char* name;
    const char* message;
  } cases[] = {
      {file_menu(), "Recent", "script menu: ambiguous menu title: Recent; use its id\n"},
      {file_menu(), "save", "script menu: menu item is disabled: save\n"},
      {file_menu(), "Close", "script menu: unknown menu item: Close\n"},
      // A bar that fails its check is emptied when the run installs it.
      {twice, "open", "script menu: unknown menu item: open\n"},
      {{}, "open", "script menu: unknown menu item: open\n"},
  };
  for (const RefusalCase& c : cases) {
    const base::testing::TempDir dir("kelp-menu-refused");
    const tooling::ToolingArgs options = menu_step(dir, c.name);
    EXPECT_EXIT((void)App::run(picks_spec(c.bar), options), ExitedWithCode(2), ::testing::EndsWith(c.message))
        << c.name;
  }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(MenuBarWindowed, TheWindowReportsOnceThatThisDesktopShowsNoNativeMenu) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  std::vector<native_menu::MenuItem> twice = file_menu();
  twice[2].id = "open";
  struct ReportCase {
    std::vector<native_menu::MenuItem> bar;
    std::size_t reports;
  } cases[] = {{file_menu(), 1}, {{}, 0}, {twice, 0}};
  for (const ReportCase& c : cases) {
    AppSpec spec = picks_spec(c.bar);
    const windows::AppHandle app = spec.handle;
    // Several messages, each followed by the window's menu upkeep, then the end.
    for (int i = 0; i < 3; ++i) app.send([](const el::HandlerStates&, runtime::Tx&) { return true; });
    app.send([app](const el::HandlerStates&, runtime::Tx&) {
      app.request_quit();
      return false;
    });
    ::testing::internal::CaptureStderr();
    const auto ran = App::run_windowed(std::move(spec), {});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << ran.error().message();
    EXPECT_EQ(occurrences(err, "kelp: native menus are unsupported on this platform\n"), c.reports) << err;
    EXPECT_EQ(occurrences(err, "invalid menu"), 0u) << "a refused bar is recorded, not printed: " << err;
  }
}

}  // namespace
}  // namespace kelp::app
