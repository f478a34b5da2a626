// The main window closed and brought back from the tray, in the real talvo
// program, with a stand-in tray host on the test's own bus: on a headless
// sway and on an X server with a window manager. Each time, the window goes
// from the screen and comes back drawn to its edges, the program runs on and
// its tray icon stays registered; at the end the program still ends cleanly.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <signal.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/run_program.h"
#include "base/testing/data_home.h"
#include "dbus_layer/testing/private_bus.h"
#include "dbus_layer/testing/stand_in_watcher.h"
#include "dbus_layer/testing/tray_reader.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "main/app/app_windows.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "pill/pill.h"
#include "platform/testing/xvfb.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using dbus_layer::fixtures::StandInWatcher;
using dbus_layer::fixtures::TrayReader;
namespace wt = kelp::platform::wayland::testing;

// Whether the process still runs (it has not ended, nor become a zombie).
bool still_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  if (!(stat >> pid_field >> name >> state)) return false;
  return state != "Z" && state != "X";
}

// A user's ways back to the window from the tray.
struct Reopen {
  const char* name;
  std::function<void(TrayReader&)> act;
};

void click_open(TrayReader& tray) {
  for (const TrayReader::Entry& entry : tray.menu()) {
    if (entry.label == "Open Talvo") return tray.click(entry.number);
  }
  ADD_FAILURE() << "the tray menu has no \"Open Talvo\"";
}

const Reopen kReopens[] = {
    {"a left click on the tray icon", [](TrayReader& tray) { tray.activate(); }},
    {"the tray menu's Open Talvo", click_open},
};

// The program signed out against nothing, its setup finished so that the window
// waits for the tray, and the tray host on the test's bus.
class TrayReopen : public ::testing::Test {
 protected:
  TrayReopen() { testing::write_finished_setup(home_.data_dir()); }

  std::map<std::string, std::optional<std::string>> program_env() const {
    return {{"TALVO_API_URL", "http://127.0.0.1:9"},
            {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"},
            {"XAUTHORITY", (home_.root() / "Xauthority").string()}};
  }

  // The tray item once the program has registered it.
  std::optional<std::string> tray_item() {
    std::optional<std::string> item;
    testing::eventually(
        [&] {
          const std::vector<std::string> items = watcher_.items();
          if (!items.empty()) item = items.front();
          return item.has_value();
        },
        120s);
    return item;
  }

  // The tray icon is still there: its item answers for the program.
  static bool still_registered(const std::string& item) {
    try {
      return TrayReader(item).property_text("Id") == "talvo";
    } catch (const sdbus::Error&) {
      return false;
    }
  }

  // Closes the window as its window manager does, waits until it has left the
  // screen, reopens it from the tray in each way and waits until it is back.
  void close_and_reopen(testing::TalvoProcess& app, const std::string& item, const std::function<void()>& close,
                        const std::function<bool()>& gone, const std::function<bool()>& back) {
    TrayReader tray(item);
    for (const Reopen& reopen : kReopens) {
      SCOPED_TRACE(reopen.name);
      close();
      ASSERT_TRUE(testing::eventually(gone, 60s)) << "the window left the screen";
      ASSERT_TRUE(still_running(app.pid())) << "closing only hides the window";
      reopen.act(tray);
      EXPECT_TRUE(testing::eventually(back, 90s)) << "the window is back on screen";
      EXPECT_TRUE(still_running(app.pid()));
      EXPECT_TRUE(still_registered(item)) << "the tray icon stays";
    }
  }

  // The program still ends cleanly, and never lost its display on the way.
  static void expect_clean_end(testing::TalvoProcess& app) {
    app.signal(SIGTERM);
    const testing::ProcessResult ended = app.finish(60s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.err.find("kelp: the display went away"), std::string::npos) << ended.err;
  }

  base::testing::DataHome home_;
  dbus_layer::fixtures::PrivateBus bus_;
  StandInWatcher watcher_{StandInWatcher::Host::registered};
};

// The box the pill's overlay may cover at the bottom of the output, where
// its own dark pixels are no fault of the window's.
bool under_pill(const wt::Screenshot& shot, int x, int y) {
  const int width = static_cast<int>(pill::kPillWidth), height = static_cast<int>(pill::kPillHeight);
  const int left = (shot.width - width) / 2, top = shot.height - kPillBottomMargin - height;
  return x >= left && x < left + width && y >= top && y < top + height + kPillBottomMargin;
}

// The window's pixels outside the pill's box, row by row.
std::vector<wt::Rgb> window_pixels(const wt::Screenshot& shot, const wt::View& view) {
  std::vector<wt::Rgb> out;
  for (int y = std::max(view.y, 0); y < std::min(view.y + view.height, shot.height); ++y) {
    for (int x = std::max(view.x, 0); x < std::min(view.x + view.width, shot.width); ++x) {
      if (!under_pill(shot, x, y)) out.push_back(shot.at(x, y));
    }
  }
  return out;
}

// The pixels of the window's tile that its frames left at their clear colour:
// the main window clears to black, and its page covers that where it lies.
int undrawn_pixels(const wt::Screenshot& shot, const wt::View& view) {
  const std::vector<wt::Rgb> pixels = window_pixels(shot, view);
  return static_cast<int>(std::ranges::count(pixels, wt::Rgb{0, 0, 0}));
}

// How many screen copies a window that keeps moving gets to settle: more
// than its motions take at the slowest.
constexpr int kSettleCopies = 60;

// A sway whose one output is larger than the window's own size: the window's tile is larger too.
constexpr wt::OutputSize kLargeOutput{.width = 1600, .height = 1000};

TEST_F(TrayReopen, OnSwayTheWindowComesBackFromTheTrayDrawnToTheEdgesOfItsTile) {
  wt::HeadlessSway sway(kLargeOutput);
  auto env = program_env();
  env["WAYLAND_DISPLAY"] = sway.display();
  // The runtime folder is the compositor's, where the display's socket lies.
  env["XDG_RUNTIME_DIR"] = std::filesystem::path(sway.display()).parent_path().string();
  env["DISPLAY"] = std::nullopt;
  env["XDG_SESSION_TYPE"] = std::nullopt;
  testing::TalvoProcess app({}, env);
  const std::optional<std::string> item = tray_item();
  ASSERT_TRUE(item.has_value()) << "the program added its tray icon";
  EXPECT_FALSE(sway.view_titled("Talvo").has_value()) << "with its setup done, the window waits for the tray";

  // From the moment sway shows the window until what it shows settles, no
  // screen copy finds a part of its tile undrawn: the window's frames have
  // the size of the tile sway gave it.
  std::vector<std::string> faults;
  const auto shown_whole = [&] {
    const std::optional<wt::View> view = sway.view_titled("Talvo");
    if (!view || view->width == 0) return false;
    std::optional<std::vector<wt::Rgb>> last;
    for (int copies = 0; copies < kSettleCopies; ++copies) {
      const std::optional<wt::Screenshot> shot = sway.screenshot();
      if (!shot) return false;
      if (const int undrawn = undrawn_pixels(*shot, *view); undrawn > 0) {
        faults.push_back(std::to_string(undrawn) + " undrawn pixels in the " + std::to_string(view->width) + "x" +
                         std::to_string(view->height) + " tile");
      }
      std::vector<wt::Rgb> window = window_pixels(*shot, *view);
      if (last == window) break;
      last = std::move(window);
    }
    return true;
  };
  TrayReader tray(*item);
  click_open(tray);
  ASSERT_TRUE(testing::eventually(shown_whole, 120s)) << "the tray's Open shows the window";
  EXPECT_EQ(faults, std::vector<std::string>{});
  close_and_reopen(
      app, *item, [&] { ASSERT_TRUE(sway.swaymsg({"[title=\"^Talvo$\"] kill"})); },
      [&] { return !sway.view_titled("Talvo").has_value(); }, shown_whole);
  EXPECT_EQ(faults, std::vector<std::string>{});
  expect_clean_end(app);
}

// The same on an X server of the test's own with openbox managing its windows.
class TrayReopenOnX : public TrayReopen {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start("1600x1000x24"), "") << "the test needs its own X server";
    input_.emplace();
    auto started = base::start_program({"openbox", "--sm-disable"});
    ASSERT_TRUE(started.has_value()) << started.error().message();
    wm_ = *started;
    // A window manager announces itself on the root window once it manages the screen.
    ASSERT_TRUE(testing::eventually(
        [&] { return !input_->words(input_->root(), "_NET_SUPPORTING_WM_CHECK").empty(); }, 60s))
        << "openbox took the screen";
  }
  void TearDown() override {
    input_.reset();
    if (wm_) {
      ::kill(wm_->pid, SIGTERM);
      (void)base::await_end(*wm_);
    }
  }

  // The window the window manager manages under the title "Talvo", when it shows.
  std::optional<xcb_window_t> talvo_window() {
    for (const std::uint32_t window : input_->words(input_->root(), "_NET_CLIENT_LIST")) {
      if (input_->property(window, "_NET_WM_NAME") != "Talvo") continue;
      const platform::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
          input_->connection(), xcb_get_window_attributes(input_->connection(), window), nullptr));
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return window;
    }
    return std::nullopt;
  }

  // Shown, and drawn at its four corners and its centre.
  bool shown_drawn() {
    const std::optional<xcb_window_t> window = talvo_window();
    if (!window) return false;
    xcb_connection_t* c = input_->connection();
    const platform::ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr));
    if (!geometry) return false;
    const auto w = static_cast<std::int16_t>(geometry->width), h = static_cast<std::int16_t>(geometry->height);
    for (const auto& [x, y] : {std::pair<std::int16_t, std::int16_t>{4, 4}, {std::int16_t(w - 4), 4},
                               {4, std::int16_t(h - 4)}, {std::int16_t(w - 4), std::int16_t(h - 4)},
                               {std::int16_t(w / 2), std::int16_t(h / 2)}}) {
      if (testing::pixel(c, *window, x, y) == testing::Pixel{0, 0, 0}) return false;
    }
    return true;
  }

  fixtures::Xvfb xvfb_;
  std::optional<kelp::platform::testing::FakeInput> input_;
  std::optional<base::StartedProgram> wm_;
};

TEST_F(TrayReopenOnX, UnderAWindowManagerTheWindowComesBackFromTheTray) {
  testing::TalvoProcess app({}, program_env());
  const std::optional<std::string> item = tray_item();
  ASSERT_TRUE(item.has_value()) << "the program added its tray icon";
  EXPECT_FALSE(talvo_window().has_value()) << "with its setup done, the window waits for the tray";
  TrayReader tray(*item);
  click_open(tray);
  ASSERT_TRUE(testing::eventually([&] { return shown_drawn(); }, 120s)) << "the tray's Open shows the window";
  close_and_reopen(
      app, *item,
      [&] {
        const std::optional<xcb_window_t> window = talvo_window();
        ASSERT_TRUE(window.has_value());
        input_->send_delete_window(*window);
        input_->sync();
      },
      [&] { return !talvo_window().has_value(); }, [&] { return shown_drawn(); });
  expect_clean_end(app);
}

}  // namespace
}  // namespace talvo::main
