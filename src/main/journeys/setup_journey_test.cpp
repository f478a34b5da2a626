// A first start walked through setup as a new user walks it: the account the
// secret store holds is signed in, the microphone check hears the
// microphone, the shortcut step shows the saved keys, one practice dictation
// writes its text into the box, and Finish leaves the Dictation page saying
// setup is done, with history.json recording every step.
#include <gtest/gtest.h>

#include "history/records/output_settings.h"
#include "main/journeys/testing/journey.h"
#include "spoken/transcript_rules.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

class SetupJourney : public Journey {
 protected:
  // The current step's circle in the stepper is filled with the accent.
  Sight current_step(std::string key) {
    return [this, key](const Screenful& screen) -> std::string {
      const Accessible* item = screen.keyed(key);
      if (item == nullptr) return key + " is not in the window";
      const std::optional<Shot> shot = user().pixels_of(screen, *item);
    if (!shot) return "the screen could not be read";
    // The circle is the item's first 20 points, the accent a strong blue.
    int accent = 0;
    for (int y = shot->area.y; y < shot->area.y + shot->area.height; ++y) {
      for (int x = shot->area.x; x < shot->area.x + 20 && x < shot->area.x + shot->area.width; ++x) {
        const Colour c = shot->at(x, y);
        if (c.b > c.r + 60 && c.luma() < 150) ++accent;
      }
    }
    return accent > 100 ? "" : key + "'s circle is not filled with the accent";
    };
  }
};

TEST_P(SetupJourney, AFirstStartWalksThroughEveryStep) {
  const std::string spoken = "Lunch at noon with the design team";
  service_writes(spoken);
  const std::string written = spoken::apply_transcript_rules(spoken, history::OutputSettings{}, {});
  start_talvo(std::nullopt);
  if (HasFatalFailure()) return;
  const bool x11 = GetParam() == DeskKind::x11;
  walk({
      {"opens Talvo for the first time", act::look(),
       s::all({s::shows_all({"Step 1 of 4", "Sign in", "Signed in", "Talvo can dictate for this account.", "Ready",
                             "1 of 4 done"}),
               s::enabled("Continue"), current_step("setup-step-0")})},
      {"goes on", act::click("Continue"),
       s::all({s::shows_all({"Step 2 of 4", "Check your microphone", "Check is off", "Start check", "Skip this step"}),
               current_step("setup-step-1"), history_holds(R"("step":"microphone")")})},
      {"starts the check and speaks",
       [this](User& u) {
         if (!u.click("Start check")) return false;
         // As long as the check listens, whenever the microphone opens.
         microphone().play(tone(10s));
         return true;
       },
       s::all({s::shows_all({"Sound found", "Talvo hears sound from your microphone.", "Check again", "2 of 4 done"}),
               drawn("Talvo hears sound from your microphone."),
               s::reads("setup-next", "Continue")})},
      {"goes on", act::click("Continue"),
       s::all({s::shows_all({"Step 3 of 4", "Learn your shortcut", "Hold the keys and speak.", "Release the keys.",
                             "Your shortcut", "Ctrl", "Shift", "Space", "Change"}),
               history_holds(R"("microphone_checked":true)")})},
      {"keeps the shortcut", act::click("Continue"),
       s::all({s::shows_all({"Step 4 of 4", "Try one dictation", "Your words show here.", "Skip and finish"}),
               history_holds(R"("shortcut_checked":true)")})},
      {"dictates one sentence", dictate(),
       s::all({drawn(written), s::shows_all({written, "Talvo recorded your voice.", "It works. Talvo wrote your words in the box.",
                             "The text can be different from what you said.", "Try again"}),
               // The pill's press starts a practice that leaves the shortcut untested.
               s::shows(x11 ? "Shortcut worked." : "Not tested. Hold the keys to test it."),
               s::reads("setup-next", "Finish")})},
      {"finishes", act::click("Finish"),
       s::all({s::shows_all({"Dictation", "Setup is done.", "You can change these settings at any time in Settings.",
                             "Open Settings"}),
               s::hides("Step 4 of 4"), history_holds(R"("status":"complete")"),
               history_holds(R"("dictation_tried":true)")})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(SetupJourney);

}  // namespace
}  // namespace talvo::journeys
