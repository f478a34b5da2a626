// Closing the main window leaves Talvo running in the tray, and the tray
// brings the window back: a click on the icon, or its menu's "Open Talvo".
// And the window manager knows the window by the application's id.
#include <gtest/gtest.h>

#include "main/journeys/testing/journey.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

class TrayJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    start_talvo(finished_setup({{"7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c01", "Order more coffee beans", 3min}}));
  }

  // The window is off the screen, and Talvo still runs.
  Sight window_closed() {
    return [this](const Screenful&) -> std::string {
      if (!talvo_runs()) return "Talvo ended";
      return user().window() ? "the window still shows" : "";
    };
  }
  // The window is back on the screen with its page, and Talvo runs.
  Sight window_back() {
    return s::all({[this](const Screenful&) -> std::string {
                     if (!talvo_runs()) return "Talvo ended";
                     return user().window() ? "" : "the window is not on the screen";
                   },
                   s::shows_all({"Dictation", "Order more coffee beans"})});
  }
};

TEST_P(TrayJourney, ClosingKeepsTalvoInTheTrayWhichBringsTheWindowBack) {
  walk({
      {"looks at the window", act::look(), s::shows("Order more coffee beans")},
      {"closes it with Alt+F4", act::press({keys::alt, keys::f4}), window_closed()},
      {"clicks the tray icon", [this](User&) { return tray_activate(); }, window_back()},
      {"closes it again", act::press({keys::alt, keys::f4}), window_closed()},
      {"chooses Open Talvo in the tray's menu", [this](User&) { return tray_choose("Open Talvo"); }, window_back()},
  });
}

INSTANTIATE_TEST_SUITE_P(X11, TrayJourney, ::testing::Values(DeskKind::x11));
INSTANTIATE_TEST_SUITE_P(Sway, TrayJourney, ::testing::Values(DeskKind::sway));

class WindowIdJourney : public Journey {};

TEST_P(WindowIdJourney, TheWindowManagerKnowsTheWindowByTheApplicationsId) {
  start_talvo(std::nullopt);
  if (HasFatalFailure()) return;
  walk({{"looks at the window", act::look(), [this](const Screenful&) -> std::string {
           const std::optional<std::string> id = desk().app_id_of("Talvo");
           return id == "app.talvo.Talvo" ? "" : "the window's application id is \"" + id.value_or("") + "\"";
         }}});
}

TALVO_JOURNEY_ON_EVERY_DESK(WindowIdJourney);

}  // namespace
}  // namespace talvo::journeys
