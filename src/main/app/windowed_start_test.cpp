// The windowed start as a real process: the single-instance lock, and a clean
// end that leaves the lock free, on SIGTERM and when the display goes away.
#include <fcntl.h>
#include <sys/file.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kelp/gpu/first_frame.h"
#include "main/testing/file_bytes.h"
#include "main/testing/pill_screen.h"
#include "main/testing/run_talvo.h"
#include "base/testing/data_home.h"
#include "platform/linux/x11.h"
#include "platform/linux_wayland/testing/hanging_up_compositor.h"
#include "platform/linux_wayland/testing/headless_sway.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

// Whether another process holds the lock on `path` now.
bool locked_elsewhere(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Hears the test's display for the first top-level window that maps, and
// tells when that window shows a drawn frame.
class FirstWindow {
 public:
  FirstWindow() : c_(xcb_connect(nullptr, nullptr)) {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    fixtures::sync(c_);
  }
  ~FirstWindow() { xcb_disconnect(c_); }
  FirstWindow(const FirstWindow&) = delete;
  FirstWindow& operator=(const FirstWindow&) = delete;

  // Whether a window mapped and its pixels left the server's black within `limit`.
  bool wait_drawn(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && xcb_connection_has_error(c_) == 0) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && window_ == XCB_NONE) {
          window_ = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
        }
        std::free(e);
      }
      if (window_ != XCB_NONE && drawn()) return true;
      platform::wait_readable(c_, 20);
    }
    return false;
  }

 private:
  bool drawn() const {
    const platform::ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 8, 8, 1, 1, ~0u), nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 3) return false;
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    return bgrx[0] != 0 || bgrx[1] != 0 || bgrx[2] != 0;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t window_ = XCB_NONE;
};

class WindowedStart : public fixtures::XServerTest {
 protected:
  // XAUTHORITY: libXau builds the default authority path in a shared buffer
  // without a lock, which loses one when several threads connect at once.
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}};
  }
  base::testing::DataHome home_;
};

TEST_F(WindowedStart, ASecondInstanceIsRefusedWhileModesStillRun) {
  const auto lock = home_.data_dir() / "app.lock";
  testing::TalvoProcess first({}, env());
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!locked_elsewhere(lock) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(locked_elsewhere(lock)) << "the first instance takes the lock";

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"--inspect", "more"}}) {
    const auto second = testing::run_talvo(args, env());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "Error: Talvo is already running or its lock is unavailable: " +
                              std::system_category().message(EWOULDBLOCK) + "\n");
  }
  const auto mode = testing::run_talvo({"--encode-opus"}, env());
  EXPECT_EQ(mode.err, "Error: Usage: talvo --encode-opus input.wav output.opus\n") << "modes take no lock";

  first.signal(SIGTERM);
  const auto ended = first.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_FALSE(locked_elsewhere(lock));
}

// A display that goes away takes the window, the shortcut and the tray with
// it: the run ends as at the end of the session, the lock is free for a talvo
// on the next display, and nothing is left unreleased (the tests run under
// LeakSanitizer, whose report would end the program with a failure).
void expect_clean_end_when_the_display_goes(testing::TalvoProcess& app, const std::filesystem::path& lock,
                                            const std::function<void()>& stop_display) {
  ASSERT_TRUE(locked_elsewhere(lock));
  stop_display();
  const auto ended = app.finish(60s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.err.find("kelp: the display went away\n"), std::string::npos) << ended.err;
  EXPECT_FALSE(locked_elsewhere(lock));
}

TEST_F(WindowedStart, TheXServerGoingAwayEndsTheRunAndFreesTheLock) {
  FirstWindow window;
  testing::TalvoProcess app({}, env());
  ASSERT_TRUE(window.wait_drawn(60s)) << "the window opened and drew";
  expect_clean_end_when_the_display_goes(app, home_.data_dir() / "app.lock", [&] { xvfb_.stop(); });
}

// Under X11 the terminal hears Talvo's own lines only: without XDG_RUNTIME_DIR
// the Vulkan loader's device-select layer, asking libwayland for a compositor
// as each GPU instance is made, would add libwayland's complaint about it.
TEST_F(WindowedStart, UnderX11WithoutARuntimeFolderNothingIsSaidOfWayland) {
  FirstWindow window;
  auto x11_only = env();
  x11_only["XDG_RUNTIME_DIR"] = std::nullopt;
  x11_only["WAYLAND_DISPLAY"] = std::nullopt;
  testing::TalvoProcess app({}, x11_only);
  // However long a loaded machine takes: a window that never draws is the runner's to report.
  ASSERT_TRUE(window.wait_drawn(std::chrono::hours(1))) << "the window opened and drew";
  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err.find("XDG_RUNTIME_DIR"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.err.find("Wayland"), std::string::npos) << ended.err;
}

// The windows compile their pipelines through a cache kept in the application's
// cache folder: the first start writes it as it ends, the next start loads it.
TEST_F(WindowedStart, TheNextStartLoadsThePipelinesTheFirstKept) {
  const std::filesystem::path cache = home_.root() / "cache";
  auto with_cache = env();
  with_cache["XDG_CACHE_HOME"] = cache.string();
  with_cache["KELP_GPU_LOG"] = "1";
  std::vector<std::string> logs;
  for (int run = 0; run < 2; ++run) {
    FirstWindow window;
    testing::TalvoProcess app({}, with_cache);
    ASSERT_TRUE(window.wait_drawn(60s)) << "the window opened and drew";
    app.signal(SIGTERM);
    const auto ended = app.finish(30s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    logs.push_back(ended.err);
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(cache / "talvo")) {
    // Beside the pipelines lies the record of the first frame (the next test's).
    if (entry.path().filename() != "first-frame") files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("pipelines-"));
  const std::string line = "kelp: pipeline cache " + files[0].string() + ": ";
  EXPECT_NE(logs[0].find(line + "none yet\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[0].find(line + "loaded\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find(line + "loaded\n"), std::string::npos) << logs[1];
}

// The main window's first frame leaves the record of what it drew beside the pipelines,
// and the next start's GPU thread compiles that before the window asks. A record that is
// not whole only costs the time: the window draws, and its first frame writes it anew.
TEST_F(WindowedStart, TheNextStartReadsWhatTheFirstFrameDrew) {
  const std::filesystem::path cache = home_.root() / "cache";
  const std::filesystem::path record = cache / "talvo" / "first-frame";
  auto with_cache = env();
  with_cache["XDG_CACHE_HOME"] = cache.string();
  with_cache["KELP_GPU_LOG"] = "1";
  const auto start = [&] {
    FirstWindow window;
    testing::TalvoProcess app({}, with_cache);
    EXPECT_TRUE(window.wait_drawn(60s)) << "the window opened and drew";
    app.signal(SIGTERM);
    const auto ended = app.finish(30s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    return ended.err;
  };
  const std::string line = "kelp: first frame record " + record.string() + ": ";
  const std::string first = start();
  EXPECT_NE(first.find(line + "none yet\n"), std::string::npos) << first;
  const auto kept = testing::read_whole_file(record);
  ASSERT_TRUE(kept.has_value()) << kept.error().message();
  const std::optional<kelp::gpu::FrameNeeds> drawn = kelp::gpu::decode_frame_needs(*kept);
  ASSERT_TRUE(drawn.has_value()) << *kept;
  ASSERT_FALSE(drawn->targets.empty());
  const std::uint32_t text_on_rects = (1u << static_cast<int>(kelp::draw::InstanceKind::Rect)) |
                                      (1u << static_cast<int>(kelp::draw::InstanceKind::Glyph));
  EXPECT_EQ(drawn->targets.front().kinds & text_on_rects, text_on_rects) << "the window shows text on its panels";

  // What a first frame draws depends on how far the start got by then (a
  // slow machine draws the window before the settings are read, without the
  // setup that opens after), so the later records are held to being whole
  // records of a frame rather than to the first one's kinds.
  const auto whole_record = [&] {
    const std::string text = testing::read_whole_file(record).value_or("");
    const std::optional<kelp::gpu::FrameNeeds> needs = kelp::gpu::decode_frame_needs(text);
    return needs.has_value() && !needs->targets.empty();
  };
  const std::string second = start();
  EXPECT_NE(second.find(line + "loaded\n"), std::string::npos) << second;
  EXPECT_TRUE(whole_record()) << "the second start keeps a record";

  const std::string cut = kept->substr(0, kept->size() - 3);
  std::ofstream(record, std::ios::binary | std::ios::trunc) << cut;
  const std::string third = start();
  EXPECT_NE(third.find(line + "refused"), std::string::npos) << third;
  EXPECT_NE(testing::read_whole_file(record).value_or(""), cut);
  EXPECT_TRUE(whole_record()) << "the first frame wrote the record anew";
}

// Whether the compositor's tree holds the Talvo window within `limit`, asked through sway's IPC socket.
bool sway_shows_talvo(const platform::fixtures::HeadlessSway& sway, std::chrono::seconds limit) {
  std::string socket;
  for (const auto& entry : std::filesystem::directory_iterator(sway.runtime_dir())) {
    if (entry.path().filename().string().starts_with("sway-ipc")) socket = entry.path().string();
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!socket.empty() && std::chrono::steady_clock::now() < deadline) {
    if (fixtures::run_program({"swaymsg", "-s", socket, "-t", "get_tree"}).out.find("\"name\": \"Talvo\"") !=
        std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The sway IPC socket in the compositor's runtime folder, if it made one.
std::string sway_socket(const platform::fixtures::HeadlessSway& sway) {
  for (const auto& entry : std::filesystem::directory_iterator(sway.runtime_dir())) {
    if (entry.path().filename().string().starts_with("sway-ipc")) return entry.path().string();
  }
  return {};
}

// The first number after `"name": ` in `json`, from `from` on.
std::optional<int> json_number_after(const std::string& json, const std::string& name, std::size_t from) {
  const std::size_t at = json.find("\"" + name + "\": ", from);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(json.c_str() + at + name.size() + 4);
}

// Whether sway's output shows the pill's capsule (its dot, its bars or a bubble
// over it) within `limit`: the pill sits centred, 28 points above the output's
// bottom, on the output's current mode.
bool sway_shows_the_pill(const platform::fixtures::HeadlessSway& sway, std::chrono::seconds limit) {
  const std::string outputs = fixtures::run_program({"swaymsg", "-s", sway_socket(sway), "-t", "get_outputs"}).out;
  const std::size_t mode = outputs.find("\"current_mode\"");
  const std::optional<int> width = json_number_after(outputs, "width", mode);
  const std::optional<int> height = json_number_after(outputs, "height", mode);
  if (mode == std::string::npos || !width || !height) return false;
  const int left = (*width - 440) / 2, top = *height - 28 - 112;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<testing::PillShot> shot = testing::sway_shot(sway.display(), sway.runtime_dir(), left, top)) {
      const testing::PillLook look = testing::look_of(*shot);
      if (look.dot || look.bubble || look.accent_bars > 0) return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(WindowedStartOnWayland, TheCompositorGoingAwayEndsTheRunAndFreesTheLock) {
  base::testing::DataHome home;
  std::optional<platform::fixtures::HeadlessSway> sway(std::in_place);
  testing::TalvoProcess app({}, {{"WAYLAND_DISPLAY", sway->display()}, {"XDG_RUNTIME_DIR", sway->runtime_dir()},
                                 {"DISPLAY", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt},
                                 {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                 {"TALVO_CLERK_CLIENT_ID", "talvo-test"}});
  ASSERT_TRUE(sway_shows_talvo(*sway, 60s)) << "the window opened";
  // The compositor goes once the pill is on the screen too: a compositor that dies
  // while the GPU driver itself is making the pill's swapchain stops the driver
  // inside that call, which no program can step in; the moments around it are the
  // next test's.
  ASSERT_TRUE(sway_shows_the_pill(*sway, 60s)) << "the pill was drawn";
  expect_clean_end_when_the_display_goes(app, home.data_dir() / "app.lock", [&] { sway.reset(); });
}

// The compositor crashes as the pill is made: just after it hands the pill's
// layer surface its first configure, or as the GPU driver asks it for the
// registry while it queries the pill's surface (three times before the
// swapchain is made). Talvo must make no GPU surface or swapchain on the dead
// connection, tells of no failure of the pill's own, and ends as it does
// whenever the display goes away.
TEST(WindowedStartOnWayland, TheCompositorGoingAwayAsThePillIsMadeEndsTheRunAndFreesTheLock) {
  for (std::size_t registries_after = 0; registries_after <= 3; ++registries_after) {
    SCOPED_TRACE("hung up after " + std::to_string(registries_after) + " registries");
    base::testing::DataHome home;
    platform::fixtures::HeadlessSway sway;
    platform::fixtures::HangingUpCompositor crashing(sway.display(), sway.runtime_dir() + "/wayland-crashing",
                                                     "Talvo", registries_after);
    testing::TalvoProcess app({}, {{"WAYLAND_DISPLAY", crashing.display()}, {"XDG_RUNTIME_DIR", sway.runtime_dir()},
                                   {"DISPLAY", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt},
                                   {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                   {"TALVO_CLERK_CLIENT_ID", "talvo-test"}});
    const auto ended = app.finish(60s);
    ASSERT_TRUE(crashing.hung_up()) << "the pill's layer surface was configured: " << ended.err;
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.err.find("kelp: the display went away\n"), std::string::npos) << ended.err;
    EXPECT_EQ(ended.err.find("kelp: overlay"), std::string::npos) << ended.err;
    const std::filesystem::path lock = home.data_dir() / "app.lock";
    EXPECT_TRUE(std::filesystem::exists(lock)) << "the run took the lock";
    EXPECT_FALSE(locked_elsewhere(lock));
  }
}

// Without a window, a user who started talvo from a terminal reads there what
// the interface would have shown.
TEST_F(WindowedStart, AnUnreadableHistoryIsReportedOnStandardError) {
  std::filesystem::create_directories(home_.data_dir());
  std::ofstream(home_.data_dir() / "history.json") << "not JSON";
  testing::TalvoProcess app({}, env());
  const std::string line = "Saved history is unreadable. The file was kept. Changes are in memory only.\n";
  EXPECT_TRUE(app.wait_for_err(line));
  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.err.find(line), std::string::npos) << ended.err;
  EXPECT_EQ(*testing::read_whole_file(home_.data_dir() / "history.json"), "not JSON") << "the file was kept";
}

}  // namespace
}  // namespace talvo::main
