#pragma once
// A journey through the real talvo program as a user takes it: the program
// started on a desk (an X server with a window manager, or a headless sway)
// with the desktop services a user's session has (the secret store holding a
// sign-in of the stand-in identity provider, the accessibility services with
// a screen reader on, a tray host), the stand-in Talvo service, a microphone;
// then a table of steps, each something the user does with the mouse and the
// keyboard and what the window, the screen or the files then show.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "dbus_layer/testing/stand_in_watcher.h"
#include "history/saved.h"
#include "main/journeys/testing/desk.h"
#include "main/journeys/testing/pill_sight.h"
#include "main/journeys/testing/screen_reader.h"
#include "main/journeys/testing/talvo_run.h"
#include "main/journeys/testing/user.h"
#include "kelp/a11y/atspi/testing/spi_desktop.h"
#include "main/testing/paced_microphone.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::journeys::testing {

// One step of a journey.
struct Step {
  std::string does;                  // what the user does, as they would tell it
  std::function<bool(User&)> act;    // false when the user could not do it (User::trouble says why)
  Sight sees;                        // what then shows
};

// The acts of the steps.
namespace act {
// Clicks the control the label names (a key or a text it shows), with `button`.
std::function<bool(User&)> click(std::string label, int button = 1);
// Clicks the control the label names near the text `context`, once the
// pointer on it has made it draw (User::click_near).
std::function<bool(User&)> click_near(std::string context, std::string label);
// Clicks into the control and types `text`.
std::function<bool(User&)> type_into(std::string label, std::string text);
std::function<bool(User&)> type(std::string text);
std::function<bool(User&)> press(std::vector<std::uint32_t> chord);
std::function<bool(User&)> scroll_over(std::string label, int steps);
// Only looks.
std::function<bool(User&)> look();
}  // namespace act

// A transcript the history holds before the journey starts.
struct Dictated {
  std::string id;  // a UUID
  std::string text;
  std::chrono::minutes ago{0};
};

class Journey : public transcription::testing::ServiceTest, public ::testing::WithParamInterface<DeskKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A history as a finished setup leaves it, holding `dictated` for the
  // signed-in account, newest first.
  history::Saved finished_setup(const std::vector<Dictated>& dictated = {}) const;
  // Starts talvo on the desk as a user starts it, with `saved` as its
  // history.json (none: a first start), and waits until its window shows;
  // with setup done Talvo starts in the tray, whose icon the user clicks.
  void start_talvo(const std::optional<history::Saved>& saved);
  // Runs the steps in order: each acts, then waits until what it looks for
  // shows. The first that cannot act or whose sight never comes fails the
  // test with what the window showed instead, and ends the walk.
  void walk(const std::vector<Step>& steps);

  // The text of history.json as the program last wrote it.
  std::string history() const;
  // A sight of history.json holding `text`.
  Sight history_holds(std::string text) const;
  // A sight of the screen's pixels over the control `label` names:
  // `judge` answers what is wrong with them, or nothing.
  Sight pixels(std::string label, std::function<std::string(const Shot&)> judge);
  // A sight of the text `text` drawn on the screen where the window shows it:
  // its place holds ink apart from the background, not only a name.
  Sight drawn(std::string text);
  // The account scope of the signed-in user, which history entries carry.
  std::string scope() const;

  // A loud 440 Hz tone of `length` at the microphone's rate: the stand-in
  // service writes its text whatever it hears.
  static std::vector<std::int16_t> tone(std::chrono::milliseconds length);
  // The stand-in service answers the coming transcriptions with `text`,
  // `delay` after it has heard the whole recording.
  void service_writes(const std::string& text, std::chrono::seconds delay = std::chrono::seconds(0)) const;
  // A dictation as the desk lets a user make one while the microphone plays
  // a tone: the shortcut held (X11), or the pill pressed and pressed again
  // (the headless sway has no shortcut portal, and the pill says to use it).
  std::function<bool(User&)> dictate();
  // Its halves: the start (the shortcut pressed and held, or the pill
  // pressed; the tone plays once the pill shows the recording) and the end
  // (the keys let go, or the pill pressed again).
  std::function<bool(User&)> start_dictating();
  std::function<bool(User&)> stop_dictating();
  // The pill as the screen below the main window shows it now.
  std::optional<PillLook> pill();
  // A sight of the pill: `expect` is given what the screen shows (none: no
  // pill) and answers what is wrong, or nothing.
  Sight pill_shows(std::function<std::string(const std::optional<PillLook>&)> expect);

  // What the tray host does when the user clicks the tray icon, or chooses
  // `entry` from its menu; false when the program has no tray item.
  bool tray_activate();
  bool tray_choose(const std::string& entry);

  User& user() { return *user_; }
  Desk& desk() { return *desk_; }
  main::testing::PacedMicrophone& microphone() { return *mic_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Whether talvo still runs.
  bool talvo_runs() { return talvo_ && talvo_->running(); }
  // Ends talvo as the end of the session does; the test fails unless it ends
  // cleanly, with exit status 0 and no sanitizer report.
  void end_talvo();

 private:
  // What the program said, for a failure.
  std::string talvo_said();

  base::testing::DataHome home_;
  base::testing::TempDir dir_{"journey"};
  std::filesystem::path data_dir_;
  std::unique_ptr<Desk> desk_;
  std::optional<kelp::a11y::atspi::testing::SpiDesktop> access_;
  std::optional<dbus_layer::fixtures::StandInWatcher> tray_;
  std::optional<main::testing::PacedMicrophone> mic_;
  std::optional<TalvoRun> talvo_;
  std::optional<ScreenReader> reader_;
  std::optional<User> user_;
  bool ended_ = false;
};

// Gives each journey a suite per desk, run in a process of its own.
#define TALVO_JOURNEY_ON_EVERY_DESK(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(X11, Suite, ::testing::Values(::talvo::journeys::testing::DeskKind::x11));   \
  INSTANTIATE_TEST_SUITE_P(Sway, Suite, ::testing::Values(::talvo::journeys::testing::DeskKind::sway))

}  // namespace talvo::journeys::testing
