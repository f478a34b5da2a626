// The Settings page as a user works it: the dark theme turns the window dark,
// a new shortcut is captured from the keys pressed, turning history off
// deletes the recordings at once and the Dictation page says so; and the
// page scrolls down to its last row.
#include <gtest/gtest.h>

#include <fstream>

#include "main/journeys/testing/journey.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

constexpr const char* kKept = "Water the plants on Sunday";

class SettingsJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    // A kept transcript with its recording.
    std::filesystem::create_directories(data_dir() / "recordings");
    std::ofstream(data_dir() / "recordings" / "5d2c7b1a-0e3f-4a6b-9c8d-7e6f5a4b3c01.opus") << "OggS";
    start_talvo(finished_setup({{"5d2c7b1a-0e3f-4a6b-9c8d-7e6f5a4b3c01", kKept, 10min}}));
  }

  // The page's background, away from its text, reads dark (or light).
  Sight page_looks(bool dark) {
    return pixels("settings", [dark](const Shot& shot) -> std::string {
      const Colour corner = shot.at(shot.area.x + shot.area.width - 12, shot.area.y + 12);
      const bool is_dark = corner.luma() < 80;
      return is_dark == dark ? "" : std::string("the page is not ") + (dark ? "dark" : "light") + " (luma " +
                                         std::to_string(corner.luma()) + ")";
    });
  }

  Sight recordings_gone() {
    return [this](const Screenful&) -> std::string {
      return std::filesystem::exists(data_dir() / "recordings") ? "the recordings folder is still there" : "";
    };
  }
};

TEST_P(SettingsJourney, ChangesTheThemeTheShortcutAndHistory) {
  // On X11 Talvo grabs the keys itself and saves them; on Wayland the
  // desktop's portal owns the shortcut, and the page says so.
  const Sight captured =
      GetParam() == DeskKind::x11
          ? s::all({s::shows_all({"Ctrl", "Alt", "D", "Hold to record. Release to insert."}), s::hides("Press keys"),
                    history_holds(R"("shortcut":{"control":true,"alt":true,"shift":false,"platform":false,"key":"d"})")})
          : s::all({s::shows_all({"Your desktop controls the Wayland shortcut. Change it in desktop shortcut settings. "
                                  "Ctrl + Shift + Space stays active.",
                                  "Press keys"}),
                    history_holds(R"("shortcut":{"control":true,"alt":false,"shift":true,"platform":false,"key":"space"})")});
  walk({
      {"opens Settings", act::click("Settings"),
       s::all({s::shows_all({"How Talvo listens, sounds and saves.", "Shortcut", "Hold to record. Release to insert.",
                             "Ctrl", "Shift", "Space", "Change", "Theme"}),
               page_looks(false)})},
      {"chooses the dark theme", act::click("Dark"),
       s::all({s::state("Dark", "checked"), page_looks(true), history_holds(R"("theme":"dark")")})},
      {"changes the shortcut", act::click("shortcut-change"),
       s::all({s::shows_all({"Press keys", "Press your shortcut. Release all keys to save. Press Esc to cancel."}),
               s::hides("Hold to record. Release to insert.")})},
      {"presses Ctrl+Alt+D", act::press({keys::control, keys::alt, 'd'}), captured},
      {"leaves the capture", act::press({keys::escape}), s::shows("Hold to record. Release to insert.")},
      {"turns Save history off", act::click("save-history"),
       s::all({s::state("save-history", "checked", false), history_holds(R"("save_history":false)"),
               recordings_gone()})},
      {"goes to the Dictation page", act::click("Dictation"),
       s::shows_all({"History is off. New transcripts are not saved.", kKept})},
  });
}

TEST_P(SettingsJourney, TheWheelBringsTheSetupRowIntoView) {
  walk({
      {"opens Settings", act::click("Settings"), s::shows("How Talvo listens, sounds and saves.")},
      {"turns the wheel down the page", act::scroll_over("Theme", 15),
       s::all({s::shows_all({"Setup", "Run setup"}), s::out_of_view("How Talvo listens, sounds and saves.")})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(SettingsJourney);

}  // namespace
}  // namespace talvo::journeys
