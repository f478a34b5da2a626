// The search palette as a user works it: Ctrl+K opens it over the page, a
// query finds settings and transcripts, the arrows move the highlight, Enter
// opens the highlighted result on its page.
#include <gtest/gtest.h>

#include "main/journeys/testing/journey.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

// Starts Talvo with seven transcripts, the data both tests search. The first test counts on that
// number and on the wording, and its "invoice" query on only one of them holding that word.
class PaletteJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before Talvo is started.
    if (HasFatalFailure()) return;
    // More transcripts holding an "e" than the palette lists of one kind.
    start_talvo(finished_setup({{"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c01", "Send the invoice to Mira", 5min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c02", "Book the meeting room for Thursday", 30min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c03", "Remind me to water the plants", 40min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c04", "The report is due next week", 50min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c05", "Pick up the keys before noon", 60min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c06", "Move the review to Tuesday", 70min},
                                {"0c9f3e2a-5b1d-4c6e-9a7f-3d2e1b0a9c07", "Order more coffee beans", 80min}}));
  }

  // The scrim darkens the window around the palette's card: the page's light
  // background (luma 252) below the card reads darker, even blended in linear light.
  Sight scrim_below_card() {
    // A Sight gives an empty string when the screen is as wanted, otherwise the reason it is not.
    // The lambda holds this, so it must run while the fixture lives.
    return [this](const Screenful& screen) -> std::string {
      const Accessible* card = screen.keyed("palette");
      const std::optional<Extents> window = user().window();
      if (card == nullptr || !window) return "no palette card";
      const std::optional<Extents> at = user().on_screen(screen, *card);
      if (!at) return "the window is not on the screen";
      // Samples 40 below the card's lower edge: a card at y 100 with height 300 gives y 440, and
      // the grab covers rows 440 to 449. Those rows must still lie over the window's page.
      const int y = at->y + at->height + 40;
      const std::optional<Shot> shot = desk().grab({.x = at->x + 10, .y = y, .width = 40, .height = 10});
      if (!shot) return "the screen could not be read";
      // The coordinates are the screen's, not offsets into the shot, so this is the middle of the
      // 40 by 10 area.
      const int luma = shot->at(at->x + 30, y + 5).luma();
      // An undimmed 252 fails, and the margin of 12 keeps a slight difference in shade from
      // passing for the scrim.
      return luma < 240 ? "" : "the page below the card is not dimmed (luma " + std::to_string(luma) + ")";
    };
  }
};

// Hits are numbered from zero. The Down and Up steps check both rows, the one gained and the one
// lost, so a highlight that stays behind on the old row fails. Steps build on each other and
// cannot be reordered.
TEST_P(PaletteJourney, FindsASettingAndATranscriptAndOpensThem) {
  walk({
      {"looks at the Dictation page", act::look(),
       s::shows_all({"Dictation", "7 transcripts", "Send the invoice to Mira", "Book the meeting room for Thursday"})},
      {"presses Ctrl+K", act::press({keys::control, 'k'}),
       s::all({s::shows_all({"Search everything in Talvo", "Search transcripts, snippets, words and settings."}),
               s::reads("palette", "Search"), scrim_below_card()})},
      {"types \"sound\"", act::type("sound"),
       s::all({s::shows_all({"Start and end sound", "Done sound", "Error sound"}),
               s::state("palette-hit-0", "checked"), s::state("palette-hit-1", "checked", false)})},
      {"presses Down", act::press({keys::down}),
       s::all({s::state("palette-hit-1", "checked"), s::state("palette-hit-0", "checked", false)})},
      {"presses Up", act::press({keys::up}),
       s::all({s::state("palette-hit-0", "checked"), s::state("palette-hit-1", "checked", false)})},
      {"presses Down and Enter",
       [](User& u) {
         // The step before left hit 0 highlighted, so one Down reaches hit 1, and Enter opens it:
         // the done sound, on the Settings page.
         u.press({keys::down});
         u.press({keys::enter});
         return true;
       },
       s::all({s::hides("Search everything in Talvo"),
               s::shows_all({"Settings", "How Talvo listens, sounds and saves.", "Sounds", "Done",
                             "Plays after Talvo pastes the text."})})},
      {"opens the palette again", act::press({keys::control, 'k'}),
       s::all({s::shows("Search transcripts, snippets, words and settings."), s::hides("Done sound")})},
      {"types \"invoice\"", act::type("invoice"),
       s::all({s::shows("Send the invoice to Mira"), s::state("palette-hit-0", "checked"), s::hides("Sounds")})},
      {"presses Enter", act::press({keys::enter}),
       s::all({s::hides("Search everything in Talvo"), s::shows_all({"Dictation", "Send the invoice to Mira"}),
               s::reads("nav-Dictation", "Dictation"), s::state("nav-Dictation", "selected")})},
  });
}

TEST_P(PaletteJourney, KeepsTheHighlightInViewAndRunSetupOpensItsRow) {
  walk({
      {"presses Ctrl+K and types \"e\"",
       [](User& u) {
         u.press({keys::control, 'k'});
         u.type("e");
         return true;
       },
       s::shows("Transcripts")},
      {"presses Down nine times, down the twelve results",
       [](User& u) {
         // The highlight starts on hit 0, so nine presses end on hit 9, the tenth of twelve.
         for (int i = 0; i < 9; ++i) u.press({keys::down});
         return true;
       },
       [](const Screenful& screen) -> std::string {
         const Accessible* list = screen.keyed("palette-results");
         const Accessible* hit = screen.keyed("palette-hit-9");
         if (list == nullptr || hit == nullptr) return "no tenth result";
         if (!hit->has("checked")) return "the tenth result is not highlighted";
         // The highlight alone would not show whether the list scrolled, so the row must lie
         // wholly inside the list.
         return list->extents.holds(hit->extents) ? "" : "the highlighted result lies outside the results' card";
       }},
      {"presses Escape, then searches \"setup\" and presses Enter",
       [](User& u) {
         u.press({keys::escape});
         // Opening again starts with an empty query, so "setup" is searched alone.
         u.press({keys::control, 'k'});
         u.type("setup");
         u.press({keys::enter});
         return true;
       },
       s::all({s::shows_all({"Settings", "Setup", "Run setup"}), s::hides("Search everything in Talvo")})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(PaletteJourney);

}  // namespace
}  // namespace talvo::journeys
