// The real application's main window read back by the screen readers' client
// library, pyatspi, over the desktop's own accessibility services: the rail's
// tabs are named by their pages, and the search palette's results by their
// titles once Primary+K opened it and a query found them.
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "base/testing/data_home.h"
#include "kelp/a11y/atspi/testing/spi_desktop.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/x_server_test.h"
#include "talvo_build_paths.h"

namespace talvo::main {
namespace {

namespace spi = kelp::a11y::atspi::testing;
using namespace std::chrono_literals;

class MainWindowReader : public fixtures::XServerTest {
 protected:
  // The tree as pyatspi reads it once an application named Talvo shows; none
  // when the reader failed, with its standard error in `why`.
  std::optional<spi::DesktopRead> try_read_tree(const spi::SpiDesktop& desktop, std::string& why) {
    const std::filesystem::path out = desktop.folder() / "read.jsonl", err = desktop.folder() / "read.err";
    const std::string script = std::string(TALVO_SOURCE_DIR) + "/libs/kelp-windows/kelp/a11y/atspi/testing/read_tree.py";
    const pid_t reader = spi::start_process(
        {spi::kDebianPython, script, "Talvo", std::to_string(spi::kReaderPatienceSeconds)},
        spi::environment_with({"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"},
                              {"DBUS_SESSION_BUS_ADDRESS=" + desktop.session_address()}),
        out, err);
    int status = -1;
    if (reader > 0) waitpid(reader, &status, 0);
    if (reader <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = reader <= 0 ? "the reader did not start" : spi::file_text(err);
      return std::nullopt;
    }
    std::vector<spi::ReadAccessible> lines;
    std::istringstream printed(spi::file_text(out));
    for (std::string line; std::getline(printed, line);) {
      if (auto read = spi::parse_read_line(line)) lines.push_back(*read);
    }
    return spi::DesktopRead(std::move(lines));
  }

  spi::DesktopRead read_tree(const spi::SpiDesktop& desktop) {
    std::string why;
    std::optional<spi::DesktopRead> read = try_read_tree(desktop, why);
    EXPECT_TRUE(read.has_value()) << why;
    return read ? std::move(*read) : spi::DesktopRead({});
  }

  // The tree once `ready` holds for it, read again until then (a minute at
  // most): a loaded machine may take seconds to show what the keys asked for,
  // and a read that meets an element as it goes away is read again.
  template <class Ready>
  spi::DesktopRead read_tree_when(const spi::SpiDesktop& desktop, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::string why;
    for (;;) {
      std::optional<spi::DesktopRead> read = try_read_tree(desktop, why);
      if (read && ready(*read)) return std::move(*read);
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(250ms);
    }
    return read_tree(desktop);
  }

  base::testing::DataHome home_;
};

TEST_F(MainWindowReader, TheRailsTabsAndThePalettesResultsAreNamed) {
  spi::SpiDesktop desktop;
  ASSERT_EQ(desktop.failure(), "");
  desktop.turn_screen_reader_on();
  testing::write_finished_setup(home_.data_dir());
  testing::TalvoProcess app({}, {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
                                 {"DBUS_SESSION_BUS_ADDRESS", desktop.session_address()},
                                 {"TALVO_API_URL", "http://127.0.0.1:9"},
                                 {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                 {"TALVO_CLERK_CLIENT_ID", "talvo-test"}});
  const spi::DesktopRead rail = read_tree(desktop);
  const struct {
    const char* key;
    const char* name;
  } tabs[] = {{"nav-Dictation", "Dictation"}, {"nav-Snippets", "Snippets"}, {"nav-Words", "Words"},
              {"nav-Settings", "Settings"}};
  for (const auto& tab : tabs) {
    SCOPED_TRACE(tab.key);
    const spi::ReadAccessible* read = rail.find(tab.key, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role, "page tab");
    EXPECT_EQ(read->name, tab.name);
  }
  EXPECT_TRUE(rail.find("nav-Dictation", nullptr)->states.contains("selected"));
  EXPECT_FALSE(rail.find("nav-Settings", nullptr)->states.contains("selected"));

  // Primary+K, a click in the query field and a query that finds two settings.
  // The tree is read from the first frame, before the window is mapped: keys
  // pressed until it shows would go to the root, so they wait for it.
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(testing::eventually([&] { return (window = testing::find_main_window(c, input.root())) != XCB_NONE; },
                                  60s));
  input.move_to(600, 400);
  input.key(0xffe3, true);
  input.tap('k');
  input.key(0xffe3, false);
  input.sync();
  const auto has_palette = [](const spi::DesktopRead& r) { return r.find("palette", nullptr) != nullptr; };
  ASSERT_TRUE(has_palette(read_tree_when(desktop, has_palette)));
  // The click comes as soon as the tree holds the palette, while it may still
  // fade in from nothing: a press made then is for the palette.
  input.move_to(500, 138);
  input.button(1, true);
  input.button(1, false);
  for (const char ch : std::string("sound")) input.tap(static_cast<std::uint32_t>(ch));
  input.sync();
  // The results follow each typed character: the read that holds the whole
  // query holds its results.
  const spi::DesktopRead palette = read_tree_when(desktop, [](const spi::DesktopRead& r) {
    const spi::ReadAccessible* field = r.find("palette-query", "input");
    return field != nullptr && field->text == "sound";
  });
  const spi::ReadAccessible* dialog = palette.find("palette", nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->role, "dialog");
  EXPECT_EQ(dialog->name, "Search");
  const struct {
    const char* key;
    const char* name;
  } hits[] = {{"palette-hit-0", "Start and end sound"}, {"palette-hit-1", "Done sound"}, {"palette-hit-2", "Error sound"}};
  for (const auto& hit : hits) {
    SCOPED_TRACE(hit.key);
    const spi::ReadAccessible* read = palette.find(hit.key, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, hit.name);
  }
  app.signal(SIGTERM);
  (void)app.finish(30s);
}

}  // namespace
}  // namespace talvo::main
