// A dictation as a user makes one with Talvo in the background: on X11 the
// shortcut held over their editor pastes the text into it; on the headless
// sway, which has no shortcut or remote-desktop portal, the pill starts and
// ends the dictation, says the text was not pasted, and its Copy puts the
// text on the clipboard. Either way the transcript tops the Dictation page
// and history.json.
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

constexpr const char* kSpoken = "Send the layout to Mira before the review";

class DictationJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    service_writes(kSpoken);
    start_talvo(finished_setup());
  }

  const std::string written_ = spoken::apply_transcript_rules(kSpoken, history::OutputSettings{}, {});
};

TEST_P(DictationJourney, TheTextArrivesAndTopsTheFeed) {
  const Sight in_history = history_holds(R"("text":")" + written_ + R"(")");
  if (GetParam() == DeskKind::x11) {
    fixtures::PasteTarget editor;
    walk({
        {"looks at the Dictation page", act::look(),
         s::shows_all({"No transcripts yet", "Hold Ctrl + Shift + Space in any app to dictate."})},
        {"clicks into their editor", click_into_editor(editor), s::shows("No transcripts yet")},
        {"holds the shortcut and speaks", dictate(), editor_holds(editor, written_)},
        {"looks at the Dictation page again", act::look(),
         s::all({s::shows_all({written_, "1 transcript"}), drawn(written_), s::hides("No transcripts yet"), in_history})},
    });
    return;
  }
  // Without the desktop's remote-desktop portal nothing can be pasted: the
  // text waits for the user to copy it from the pill.
  walk({
      {"looks at the Dictation page", act::look(),
       s::shows_all({"No transcripts yet", "Hold Ctrl + Shift + Space in any app to dictate."})},
      {"presses the pill, speaks and presses it again", dictate(),
       s::all({s::shows_all({written_, "1 transcript",
                             "Not pasted: automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow "
                             "access. Click Copy on the dictation bar."}),
               in_history})},
      {"clicks Copy on the pill", act::click("action"),
       s::all({s::shows_all({"Transcript copied. Paste it manually.",
                             "Not pasted. The transcript is on the clipboard. Paste it manually."}),
               [this](const Screenful&) -> std::string {
                 const std::string held = desk().clipboard();
                 return held == written_ ? "" : "the clipboard holds \"" + held + "\"";
               }})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(DictationJourney);

}  // namespace
}  // namespace talvo::journeys
