// The pill as a user sees it, through the real talvo program signed in
// against the stand-in service: on X11 (Xvfb with openbox, with and without
// the compositing manager xcompmgr) the shortcut is held through XTEST; on
// headless sway the capsule is clicked with the compositor's pointer. At each
// step the pill's pixels are read back from the display server (the X
// server's image of the screen over the pill's window; a screencopy of sway's
// output): collapsed to its dot at rest, the seven accent bars while
// recording, the loader and "Writing" while the transcript is on its way, a
// message bubble for a notice, and the working look gone after the result.
#include <signal.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <linux/input-event-codes.h>
#include <optional>
#include <string>
#include <thread>

#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"
#include "kelp/platform/x11/testing/desktop_program.h"
#include "main/testing/finished_setup.h"
#include "main/testing/paced_microphone.h"
#include "main/testing/pill_screen.h"
#include "main/testing/run_talvo.h"
#include "main/testing/shortcut_keys.h"
#include "main/testing/spoken_samples.h"
#include "platform/testing/x_clients.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using kelp::platform::x11::testing::DesktopProgram;
using testing::PillLook;
using testing::PillShot;

constexpr const char* kHeard = "pill on screen";

// Whether the program has not ended yet (it is left to be reaped by its finish).
bool running(const testing::TalvoProcess& app) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(app.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The user brings `window` forward: its window manager is asked to activate
// it, as a taskbar asks; true once the manager names it the active window.
bool bring_forward(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = fixtures::intern(c, "_NET_ACTIVE_WINDOW");
  message.data.data32[0] = 2;  // asked by a pager or taskbar
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  fixtures::sync(c);
  const auto give_up = std::chrono::steady_clock::now() + 1min;
  while (platform::active_window(c, root) != std::optional<std::uint32_t>(window)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class PillOnScreen : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
    mic_.emplace(dir_.path());
    ASSERT_TRUE(mic_->ready()) << "the paced microphone's pipe could not be made";
    speech_ = testing::spoken_samples("Pill on screen.", dir_.path());
    ASSERT_GT(speech_.size(), 48000u / 2) << "espeak-ng made no recording";
    // A dictation before setup ends is the setup's practice, which pastes nothing.
    testing::write_finished_setup(home_.data_dir());
    // The first transcript waits until the test has seen the pill writing; the
    // second is refused as too large, which keeps its recording for a retry.
    service().script("POST /v1/transcriptions",
                     R"({"status": 200, "body": "{\"text\": \")" + std::string(kHeard) +
                         R"(\", \"heard\": \"raw\"}", "hold": "result"})");
    service().script("POST /v1/transcriptions", R"({"status": 413, "body": ""})");
  }
  void TearDown() override {
    service().control(R"({"release": ["result"]})");
    ServiceTest::TearDown();
  }

  static const transcription::testing::StandInService& service() {
    return transcription::testing::stand_in_service();
  }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"TALVO_API_URL", config_.api_origin},
            {"TALVO_CLERK_ISSUER", config_.issuer},
            {"TALVO_CLERK_CLIENT_ID", config_.client_id},
            {"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()},
            {"TALVO_TEST_WINDOWS", "1"},
            {"ALSA_CONFIG_PATH", mic_->config().string()},
            {"TALVO_TEST_PASTE_READ_WAIT_MS", "600000"}};
  }

  // Reads shots until the pill looks as `wanted` says; false (with the last
  // shot kept as a PNG and described) when the program ended first. A slow
  // machine is waited for; the limit only ends a test that hangs.
  bool shows(testing::TalvoProcess& app, const std::function<std::optional<PillShot>()>& shot,
             const std::function<bool(const PillLook&)>& wanted, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + 2min;
    std::optional<PillShot> last;
    while (std::chrono::steady_clock::now() < give_up && running(app)) {
      if (std::optional<PillShot> now = shot()) {
        if (wanted(testing::look_of(*now))) return true;
        last = std::move(now);
      }
      std::this_thread::sleep_for(10ms);
    }
    std::string name = what;
    std::ranges::replace(name, ' ', '-');
    const std::filesystem::path kept = std::filesystem::temp_directory_path() / ("pill-" + name + ".png");
    if (last) testing::save_png(*last, kept);
    ADD_FAILURE() << "the pill never showed " << what << "; it showed "
                  << (last ? testing::describe(testing::look_of(*last)) + " (kept as " + kept.string() + ")"
                           : std::string("no window"));
    return false;
  }

  // Ends the program as the session's end does; what it said goes with a failure.
  void ended_cleanly(testing::TalvoProcess& app) {
    app.signal(SIGTERM);
    const auto ended = app.finish(60s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    if (HasFailure()) ADD_FAILURE() << "the program said: " << ended.err;
  }

  // On X11: every step of the pill, from the rest to a refused dictation, and
  // the pill placed again and drawn at twice the scale when the desktop's
  // Xft.dpi changes from 96 to 192.
  void watch_on_x11(bool compositing) {
    ASSERT_EQ(xvfb_.start("1920x1200x24"), "") << "the test needs its own X server";
    // libXau builds the default authority path in a shared buffer without a
    // lock; naming the file spares that path (the private server asks for none).
    ::setenv("XAUTHORITY", (home_.root() / "Xauthority").c_str(), 1);
    const DesktopProgram window_manager(DesktopProgram::Kind::window_manager);
    ASSERT_EQ(window_manager.failure(), "");
    std::optional<DesktopProgram> compositor;
    if (compositing) {
      compositor.emplace(DesktopProgram::Kind::compositing_manager);
      ASSERT_EQ(compositor->failure(), "");
    }
    testing::ShortcutKeys keys;
    ASSERT_TRUE(keys.ready()) << "the keyboard map lacks Ctrl, Shift or Space";
    fixtures::PasteTarget target;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> reader(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t* c = reader.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto shot = [&]() -> std::optional<PillShot> {
      const std::optional<testing::PillWindow> pill = testing::find_pill_window(c, root);
      return pill ? testing::x11_shot(c, root, *pill) : std::nullopt;
    };

    testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
    // Signed in with nothing to say: collapsed to its dot, centred 28 points above the bottom.
    ASSERT_TRUE(shows(app, shot, &PillLook::rest, "its rest"));
    const std::optional<testing::PillWindow> placed = testing::find_pill_window(c, root);
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::tuple(placed->x, placed->y, placed->width, placed->height),
              std::tuple(std::int16_t{(1920 - 440) / 2}, std::int16_t{1200 - 28 - 112}, std::uint16_t{440},
                         std::uint16_t{112}));

    // Held: the seven bars show while the key is still down.
    ASSERT_TRUE(bring_forward(c, root, target.window()));
    keys.press();
    mic_->play(speech_);
    EXPECT_TRUE(shows(app, shot, &PillLook::recording, "recording"));
    std::this_thread::sleep_for(std::chrono::milliseconds(speech_.size() * 1000 / 48000 + 300));
    keys.release();
    // Released: the transcript is on its way (the stand-in holds it).
    EXPECT_TRUE(shows(app, shot, &PillLook::writing, "writing"));
    service().control(R"({"release": ["result"]})");
    EXPECT_TRUE(target.wait_for_read()) << "the transcript was pasted";
    EXPECT_EQ(target.received(), kHeard);
    EXPECT_TRUE(shows(app, shot, &PillLook::rest, "its rest after the result"));

    // A dictation the service refuses: its message stays in a bubble over the capsule.
    ASSERT_TRUE(bring_forward(c, root, target.window()));
    keys.press();
    mic_->play(speech_);
    EXPECT_TRUE(shows(app, shot, &PillLook::recording, "recording again"));
    std::this_thread::sleep_for(std::chrono::milliseconds(speech_.size() * 1000 / 48000 + 300));
    keys.release();
    const auto notice = [](const PillLook& l) { return l.bubble && !l.recording() && !l.writing(); };
    EXPECT_TRUE(shows(app, shot, notice, "the refusal's notice"));

    // Twice the scale: twice the size, at the same anchored place, drawn there.
    const std::string resources = "Xft.dpi:\t192\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, fixtures::intern(c, "RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(resources.size()), resources.data());
    fixtures::sync(c);
    const auto doubled = [&] {
      const std::optional<testing::PillWindow> pill = testing::find_pill_window(c, root);
      return pill && std::tuple(pill->x, pill->y, pill->width, pill->height) ==
                         std::tuple(std::int16_t{(1920 - 880) / 2}, std::int16_t{1200 - 56 - 224}, std::uint16_t{880},
                                    std::uint16_t{224});
    };
    EXPECT_TRUE(shows(app, shot, [&](const PillLook& l) { return doubled() && notice(l); }, "its notice at scale 2"));
    ended_cleanly(app);
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"pill-screen"};
  std::optional<testing::PacedMicrophone> mic_;
  std::vector<std::int16_t> speech_;
};

TEST_F(PillOnScreen, OnX11WithoutACompositingManager) { watch_on_x11(false); }

TEST_F(PillOnScreen, OnX11WithACompositingManager) { watch_on_x11(true); }

// On sway the pill is a layer surface at the bottom of the 800 x 600 output;
// without a shortcut portal the capsule is what starts and ends a dictation,
// clicked with the compositor's own pointer.
TEST_F(PillOnScreen, OnSway) {
  kelp::platform::wayland::testing::HeadlessSway sway;
  sway.use();
  kelp::platform::wayland::testing::VirtualPointer pointer(sway.display());
  const std::string runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const int left = (800 - 440) / 2, top = 600 - 28 - 112;
  const auto shot = [&] { return testing::sway_shot(sway.display(), runtime_dir, left, top); };
  // The pointer leaves the capsule after each click: the output shows its cursor.
  const auto click_capsule = [&] {
    pointer.move_to(left + 220, top + 88, 800, 600);
    pointer.button(BTN_LEFT, true);
    pointer.button(BTN_LEFT, false);
    pointer.move_to(10, 10, 800, 600);
  };
  auto on_wayland = env();
  on_wayland.insert_or_assign("DISPLAY", std::nullopt);
  on_wayland.insert_or_assign("XDG_SESSION_TYPE", "wayland");
  testing::TalvoProcess app({}, on_wayland, std::nullopt, testing::talvo_test_program());
  ASSERT_TRUE(shows(app, shot, &PillLook::rest, "its rest"));

  click_capsule();
  mic_->play(speech_);
  EXPECT_TRUE(shows(app, shot, &PillLook::recording, "recording"));
  std::this_thread::sleep_for(std::chrono::milliseconds(speech_.size() * 1000 / 48000 + 300));
  click_capsule();
  EXPECT_TRUE(shows(app, shot, &PillLook::writing, "writing"));
  service().control(R"({"release": ["result"]})");
  // Without a paste portal the transcript is left for the user: its message
  // stays in a bubble over the capsule, which shows the wave in the colour of
  // a transcript not pasted beside its Copy action; the working look is gone.
  const auto after = [](const PillLook& l) { return l.bubble && l.not_pasted(); };
  EXPECT_TRUE(shows(app, shot, after, "the result's notice"));
  ended_cleanly(app);
}

}  // namespace
}  // namespace talvo::main
