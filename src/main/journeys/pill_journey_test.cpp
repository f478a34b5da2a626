// The pill through a dictation, as the screen shows it below the main window:
// a resting dot, the capsule with its level bars while the user speaks, the
// loader while the text is made, and after the result the rest again (X11:
// pasted into the user's editor) or its Copy and then the copied state (the
// headless sway, which cannot paste).
#include <gtest/gtest.h>

#include "history/records/output_settings.h"
#include "main/journeys/testing/editor.h"
#include "main/journeys/testing/journey.h"
#include "spoken/transcript_rules.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

constexpr const char* kSaid = "Lunch at noon";

class PillJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    // The text comes back a while after the recording ends, long enough to see it being made.
    service_writes(kSaid, 5s);
    start_talvo(finished_setup());
  }

  Sight pill_is(std::string what, std::function<bool(const PillLook&)> looks) {
    return pill_shows([what, looks](const std::optional<PillLook>& p) -> std::string {
      if (!p) return "no pill on the screen";
      return looks(*p) ? "" : "the pill is not " + what;
    });
  }
};

TEST_P(PillJourney, ShowsTheDictationAsItGoes) {
  const Sight resting = pill_is("at rest", [](const PillLook& p) { return !p.expanded() && p.dot_pixels > 0; });
  const Sight recording = pill_is("recording", [](const PillLook& p) { return p.expanded() && p.busy_pixels > 20; });
  if (GetParam() == DeskKind::x11) {
    // The user dictates into their editor; pasted there, the pill rests again.
    fixtures::PasteTarget editor;
    walk({
        {"looks at the pill", act::look(), resting},
        {"clicks into their editor", click_into_editor(editor), resting},
        {"starts a dictation and speaks", start_dictating(), recording},
        {"ends it", stop_dictating(), s::all({s::shows("Writing"), recording})},
        {"waits for the text", act::look(), s::all({editor_holds(editor, spoken::apply_transcript_rules(kSaid, history::OutputSettings{}, {})), resting})},
    });
    return;
  }
  // Not pasted (the headless sway has no remote-desktop portal), the pill
  // offers Copy, and shows the copied state after it.
  walk({
      {"looks at the pill", act::look(), resting},
      {"starts a dictation and speaks", start_dictating(), recording},
      {"ends it", stop_dictating(), s::all({s::shows("Writing"), recording})},
      {"waits for the text", act::look(),
       s::all({s::reads("action", "Copy"),
               pill_is("showing the text not pasted", [](const PillLook& p) { return p.expanded() && p.failed_pixels > 20; })})},
      {"clicks Copy on the pill", act::click("action"),
       s::all({s::shows("Transcript copied. Paste it manually."),
               pill_is("showing the copied text", [](const PillLook& p) { return p.copied_pixels > 20; })})},
  });
}

INSTANTIATE_TEST_SUITE_P(X11, PillJourney, ::testing::Values(DeskKind::x11));
INSTANTIATE_TEST_SUITE_P(Sway, PillJourney, ::testing::Values(DeskKind::sway));

}  // namespace
}  // namespace talvo::journeys
