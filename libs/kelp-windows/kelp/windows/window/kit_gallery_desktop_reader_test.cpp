// The widget kit's gallery in a window on a real X server, read back over the
// desktop's own accessibility services (its bus launcher, the accessibility bus
// it starts and the registry that bus starts) by the screen readers' client
// library, pyatspi, in a process of its own: each control's role, name,
// description, text, value and states, found by its key.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "base/testing/temp_dir.h"
#include "dbus_layer/testing/private_bus.h"
#include "json/value.h"
#include "kelp/a11y/atspi/testing/spi_desktop.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp_kit/gallery/gallery.h"
#include "talvo_build_paths.h"

namespace kelp::windows {
namespace {

using a11y::atspi::testing::DesktopRead;
using a11y::atspi::testing::ReadAccessible;
using a11y::atspi::testing::SpiDesktop;
using a11y::atspi::testing::environment_with;
using a11y::atspi::testing::file_text;
using a11y::atspi::testing::kDebianPython;
using a11y::atspi::testing::kReaderPatienceSeconds;
using a11y::atspi::testing::parse_read_line;
using a11y::atspi::testing::start_process;

el::El light_kit_gallery(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return kelp_kit::gallery_view(theme);
}

TEST(KitGalleryDesktopReader, ReadsEveryControlOverTheDesktopsOwnServices) {
  SpiDesktop desktop;
  ASSERT_EQ(desktop.failure(), "");
  WindowSpec spec;
  spec.key = "gallery";
  spec.title = "Kit gallery";
  spec.size = Points{kelp_kit::GALLERY_WIDTH, kelp_kit::GALLERY_HEIGHT};
  testing::WindowRun run(std::move(spec), light_kit_gallery);
  ASSERT_EQ(run.failure(), "");
  // The gallery's spinners and waiting bar keep the window drawing: it is read once shown.
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->presented_frames() > 0; }));

  desktop.turn_screen_reader_on();
  // The reader finds the accessibility bus as a screen reader does, through
  // the session bus; it is given no display to look for it on.
  const std::filesystem::path out = desktop.folder() / "read.jsonl", err = desktop.folder() / "read.err";
  const std::string script = std::string(TALVO_SOURCE_DIR) + "/libs/kelp-windows/kelp/a11y/atspi/testing/read_tree.py";
  const pid_t reader = start_process(
      {kDebianPython, script, "Kit gallery", std::to_string(kReaderPatienceSeconds)},
      environment_with({"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"},
                       {"DBUS_SESSION_BUS_ADDRESS=" + desktop.session_address()}),
      out, err);
  ASSERT_GT(reader, 0) << "could not start " << kDebianPython;
  int status = -1;
  // The window keeps running while the client reads: the tree is built once
  // the adapter says a client listens.
  const bool ended = run.until([&] { return waitpid(reader, &status, WNOHANG) == reader; });
  if (!ended) {
    kill(reader, SIGKILL);
    waitpid(reader, &status, 0);
  }
  ASSERT_TRUE(ended) << "the client never finished reading";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client failed: " << file_text(err);

  std::vector<ReadAccessible> lines;
  std::istringstream printed(file_text(out));
  for (std::string line; std::getline(printed, line);) {
    const std::optional<ReadAccessible> read = parse_read_line(line);
    ASSERT_TRUE(read.has_value()) << line;
    lines.push_back(*read);
  }
  const DesktopRead tree(std::move(lines));
  ASSERT_FALSE(tree.lines().empty());
  // The application shows its one window at the top, named by its title.
  EXPECT_EQ(tree.lines().front().depth, 0);
  EXPECT_EQ(tree.lines().front().role, "frame");
  EXPECT_EQ(tree.lines().front().name, "Kit gallery");
  EXPECT_EQ(std::ranges::count(tree.lines(), 0, &ReadAccessible::depth), 1);

  const struct {
    const char* key;
    const char* below;  // a part inside the control, keyed so; null: the control itself
    const char* role;
    std::optional<std::string> name;  // none: not asked
    std::vector<std::string> on, off;
    std::string description = "";
    std::optional<std::string> text = std::nullopt;
  } cases[] = {
      // A push button is named by the label inside it, disabled or not.
      {"button-neutral-normal", nullptr, "push button", "Neutral", {"sensitive", "enabled", "focusable"}, {}},
      // A label is named by its text, as clients read it.
      {"button-neutral-normal", "label", "label", "Neutral", {}, {}, "", "Neutral"},
      {"button-primary-hover", nullptr, "push button", "Primary", {"sensitive", "focusable"}, {}},
      {"button-strong-disabled", nullptr, "push button", "Strong", {}, {"sensitive", "enabled", "focusable"}},
      {"button-inert-normal", nullptr, "push button", "Inert", {}, {"sensitive", "focusable"}},
      // An icon button is named by its icon, and may stay selected.
      {"icon-copy-normal", nullptr, "push button", "Copy", {"sensitive", "focusable", "checkable"}, {"checked"}},
      {"icon-copy-selected", nullptr, "push button", "Copy", {"checked", "sensitive"}, {}},
      {"icon-close-disabled", nullptr, "push button", "Close", {}, {"sensitive", "enabled"}},
      {"checkbox-off", nullptr, "check box", "Off", {"sensitive", "checkable"}, {"checked"}},
      {"checkbox-on", nullptr, "check box", "On", {"checked"}, {"indeterminate"}},
      {"checkbox-mixed", nullptr, "check box", "Mixed", {"indeterminate"}, {"checked"}},
      {"checkbox-disabled-on", nullptr, "check box", "Disabled on", {"checked"}, {"sensitive", "enabled"}},
      {"switch-on", nullptr, "toggle button", "On", {"checked", "sensitive"}, {}},
      {"switch-off", nullptr, "toggle button", "Off", {"sensitive"}, {"checked"}},
      {"switch-disabled", nullptr, "toggle button", "Disabled", {"checked"}, {"sensitive"}},
      {"radio-chosen", "segment1", "radio button", "Week", {"checked", "sensitive"}, {}},
      {"radio-chosen", "segment0", "radio button", "Day", {"sensitive"}, {"checked"}},
      {"radio-disabled", "segment1", "radio button", "Week", {}, {"sensitive", "checked"}},
      {"progress-part", nullptr, "progress bar", "Upload", {}, {}, "12%"},
      {"progress-waiting", nullptr, "progress bar", "Waiting", {}, {}},
      {"spinner-16", nullptr, "progress bar", "Loading", {}, {}},
      {"radar-24", nullptr, "progress bar", "Loading", {}, {}},
      {"field-filled", "input", "entry", "Search", {"sensitive"}, {"editable"}, "", "Hello there"},
      {"field-disabled", "input", "entry", "Search", {}, {"sensitive"}, "", "Disabled"},
      {"combo-field-trigger", nullptr, "combo box", "Choose a microphone", {"sensitive", "expandable"}, {"expanded"},
       "", "USB microphone"},
      {"combo-disabled-trigger", nullptr, "combo box", "Choose a microphone", {}, {"sensitive"}},
      {"gallery-menu-item3", nullptr, "check menu item", "Word count", {"checked", "sensitive"}, {}},
      {"gallery-menu-item4", nullptr, "check menu item", "Timestamps", {"sensitive"}, {"checked"}},
      {"gallery-menu-item8", nullptr, "menu item", "Unavailable", {}, {"sensitive", "enabled"}},
      {"card-full", nullptr, "status bar", "Report sent Thanks. It helps Talvo get better. Close Undo", {}, {},
       "Report sent"},
      {"card-full", "close", "push button", "Close", {"sensitive"}, {}},
      {"gallery-dialog", nullptr, "dialog", "Report a problem", {}, {}, "Tell us what went wrong."},
      {"hint-filled", nullptr, "panel", "Ctrl k", {}, {}},
      {"chip-accent", nullptr, "status bar", "Draft", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.below ? std::string(" / ") + c.below : ""));
    const ReadAccessible* const read = tree.find(c.key, c.below);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role, c.role);
    if (c.name) {
      EXPECT_EQ(read->name, *c.name);
    }
    EXPECT_EQ(read->description, c.description);
    if (c.text) {
      EXPECT_EQ(read->text, c.text);
    }
    for (const std::string& s : c.on) EXPECT_TRUE(read->states.contains(s)) << s;
    for (const std::string& s : c.off) EXPECT_FALSE(read->states.contains(s)) << s;
  }

  // Only what can be acted on offers actions: a button does, its label does not.
  EXPECT_TRUE(tree.find("button-neutral-normal", nullptr)->interfaces.contains("Action"));
  EXPECT_FALSE(tree.find("button-neutral-normal", "label")->interfaces.contains("Action"));
  // The client found the application's cache where it looks for it first.
  EXPECT_EQ(file_text(err).find("Unknown object"), std::string::npos) << file_text(err);

  // A fraction is read to four places, within its range.
  const ReadAccessible* const part = tree.find("progress-part", nullptr);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->value.has_value());
  ASSERT_EQ(part->value->size(), 3u);
  EXPECT_DOUBLE_EQ((*part->value)[0], 0.1235);
  EXPECT_DOUBLE_EQ((*part->value)[1], 0.0);
  EXPECT_DOUBLE_EQ((*part->value)[2], 1.0);
}

}  // namespace
}  // namespace kelp::windows
