// A list scrolled by the wheel in a window on a real X server, read back over
// the desktop's own accessibility services by the screen readers' client
// library, pyatspi: every row lies where the window draws it, so a screen
// reader that points at a row points at what the user sees.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kelp/a11y/atspi/testing/spi_desktop.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"
#include "talvo_build_paths.h"

namespace kelp::a11y::atspi {
namespace {

using testing::DesktopRead;
using testing::ReadAccessible;
using testing::SpiDesktop;

constexpr int kRows = 12;
constexpr int kRowHeight = 30;

// Each row is filled red, green or blue, by its number.
int hue_of(int row) { return row % 3; }
el::Color fill_of(int row) {
  const int h = hue_of(row);
  return {h == 0 ? 1.0f : 0.0f, h == 1 ? 1.0f : 0.0f, h == 2 ? 1.0f : 0.0f, 1};
}

// A list 180 x 100 points at (8, 8) whose overflow scrolls, holding twelve rows of 30.
el::El rows_view(el::StateRef) {
  el::El list = el::El::column().key("list").size(180, 100).overflow(el::Overflow::Hidden, el::Overflow::Scroll);
  for (int i = 0; i < kRows; ++i) {
    list = std::move(list).child(el::El::column()
                                     .key("row" + std::to_string(i))
                                     .label("Row " + std::to_string(i))
                                     .size(180, kRowHeight)
                                     .flex_shrink(0)
                                     .background(fill_of(i)));
  }
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(list));
}

windows::WindowSpec spec_of() {
  windows::WindowSpec spec;
  spec.key = "main";
  spec.title = "Scrolled rows";
  spec.size = windows::Points{200, 120};
  return spec;
}

// The hue the window shows at a window point: 0 red, 1 green, 2 blue; none for another colour.
std::optional<int> hue_at(const pixels::RgbaImage& shown, int x, int y) {
  if (x < 0 || y < 0 || x >= static_cast<int>(shown.width) || y >= static_cast<int>(shown.height)) return std::nullopt;
  const std::size_t at = (static_cast<std::size_t>(y) * shown.width + static_cast<std::size_t>(x)) * 4;
  const int rgb[3] = {shown.pixels[at], shown.pixels[at + 1], shown.pixels[at + 2]};
  for (int h = 0; h < 3; ++h) {
    if (rgb[h] > 200 && rgb[(h + 1) % 3] < 60 && rgb[(h + 2) % 3] < 60) return h;
  }
  return std::nullopt;
}

// The window's tree as pyatspi reads it, the window running meanwhile.
std::optional<DesktopRead> read_window(const SpiDesktop& desktop, windows::testing::WindowRun& run, std::string& why) {
  const std::filesystem::path out = desktop.folder() / "read.jsonl", err = desktop.folder() / "read.err";
  const std::string script = std::string(TALVO_SOURCE_DIR) + "/libs/kelp-windows/kelp/a11y/atspi/testing/read_tree.py";
  const pid_t reader = testing::start_process(
      {testing::kDebianPython, script, "Scrolled rows", std::to_string(testing::kReaderPatienceSeconds)},
      testing::environment_with({"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"},
                                {"DBUS_SESSION_BUS_ADDRESS=" + desktop.session_address()}),
      out, err);
  if (reader <= 0) {
    why = "could not start the reader";
    return std::nullopt;
  }
  int status = -1;
  if (!run.until([&] { return waitpid(reader, &status, WNOHANG) == reader; })) {
    kill(reader, SIGKILL);
    waitpid(reader, &status, 0);
    why = "the reader never finished";
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = testing::file_text(err);
    return std::nullopt;
  }
  std::vector<ReadAccessible> lines;
  std::istringstream printed(testing::file_text(out));
  for (std::string line; std::getline(printed, line);) {
    if (auto read = testing::parse_read_line(line)) lines.push_back(std::move(*read));
  }
  return DesktopRead(std::move(lines));
}

bool holds(const std::vector<int>& outer, const std::vector<int>& inner) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2] &&
         inner[1] + inner[3] <= outer[1] + outer[3];
}

TEST(ScrolledRowsDesktopReader, EachRowLiesWhereTheWindowDrawsIt) {
  SpiDesktop desktop;
  ASSERT_EQ(desktop.failure(), "");
  windows::testing::WindowRun run(spec_of(), rows_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  desktop.turn_screen_reader_on();

  // Three wheel notches down over the list, as a user turns it.
  platform::testing::FakeInput input;
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  input.move_to(static_cast<std::int16_t>(origin.x + 90), static_cast<std::int16_t>(origin.y + 50));
  input.sync();
  ASSERT_TRUE(run.until([&] { return run.state().input.pointer.pos.y == 50.0f; }));
  for (int notch = 0; notch < 3; ++notch) {
    input.button(5, true);
    input.button(5, false);
  }
  input.sync();
  const auto offset = [&]() -> double {
    for (const commit::FlatNode& n : run.state().nodes) {
      if (n.key_path.ends_with("list") && run.state().key_state.scroll_state) {
        if (const auto* s = run.state().key_state.scroll_state(n.id)) return s->y.offset;
      }
    }
    return 0;
  };
  ASSERT_TRUE(run.until([&] { return offset() >= 2 * kRowHeight && run.host()->idle(); })) << "the list never scrolled";

  std::string why;
  const std::optional<DesktopRead> tree = read_window(desktop, run, why);
  ASSERT_TRUE(tree.has_value()) << why;
  const pixels::RgbaImage shown = windows::testing::screenshot(*run.host()->window());
  const ReadAccessible* list = tree->find("list", nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->extents.has_value());
  // The rows the reader places inside the list are the rows it shows, each
  // in its own colour; the rows scrolled past lie above it.
  std::vector<int> inside;
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const ReadAccessible* row = tree->find("row" + std::to_string(i), nullptr);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->extents.has_value());
    const std::vector<int>& e = *row->extents;
    EXPECT_EQ(e[3], kRowHeight);
    if (!holds(*list->extents, e)) continue;
    inside.push_back(i);
    EXPECT_EQ(hue_at(shown, e[0] + e[2] / 2, e[1] + e[3] / 2), std::optional<int>(hue_of(i)))
        << "the row's place shows another row";
  }
  ASSERT_FALSE(inside.empty()) << "no row lies inside the list";
  EXPECT_GE(inside.front(), 2) << "the reader places the first rows where the list scrolled them away from";
}

}  // namespace
}  // namespace kelp::a11y::atspi
