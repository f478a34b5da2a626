// The Dictation page's history as a user works it: a search and a time range
// narrow the feed, a row's Copy puts its text where another application
// pastes from, its menu deletes it after a confirmation, and its report
// dialog sends what the user meant; history.json follows each change.
#include <gtest/gtest.h>

#include "main/journeys/testing/journey.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

constexpr const char* kInvoice = "Send the invoice to Mira";
constexpr const char* kMeeting = "Book the meeting room for Thursday";
constexpr const char* kDentist = "Call the dentist tomorrow";

class TranscriptsJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    start_talvo(finished_setup({{"3b1e6f0c-7d2a-4e59-b8c1-5a4f3e2d1c01", kInvoice, 5min},
                                {"3b1e6f0c-7d2a-4e59-b8c1-5a4f3e2d1c02", kMeeting, 30min},
                                {"3b1e6f0c-7d2a-4e59-b8c1-5a4f3e2d1c03", kDentist, 26h}}));
  }

  // The text another application would paste now.
  Sight clipboard_holds(std::string text) {
    return [this, text](const Screenful&) -> std::string {
      const std::string held = desk().clipboard();
      return held == text ? "" : "the clipboard holds \"" + held + "\"";
    };
  }
};

TEST_P(TranscriptsJourney, SearchesCopiesDeletesAndReports) {
  walk({
      // The account's figures come in from the service above the search field.
      {"looks at the Dictation page", act::look(),
       s::shows_all({"Dictation", "3 transcripts", "Last 7 days", "Time range", kInvoice, kMeeting, kDentist})},
      {"searches for \"MEETING\"", act::type_into("Search transcripts", "MEETING"),
       s::all({s::shows_all({"1 of 3 transcripts", kMeeting}), drawn(kMeeting), s::hides(kInvoice), s::hides(kDentist)})},
      {"presses Escape", act::press({keys::escape}),
       s::all({s::shows_all({"3 transcripts", kInvoice, kMeeting, kDentist})})},
      {"keeps only today's", act::click("Today"),
       s::all({s::shows_all({"2 of 3 transcripts", kInvoice, kMeeting}), s::hides(kDentist)})},
      {"goes back to any time", act::click("Any time"), s::shows_all({"3 transcripts", kDentist})},
      // (The row says "Copied" for two seconds, too short a while to be sure to see.)
      {"copies a transcript", act::click_near(kInvoice, "Copy"), clipboard_holds(kInvoice)},
      {"opens a transcript's menu", act::click_near(kMeeting, "More"), s::shows("Delete transcript")},
      {"chooses Delete transcript", act::click("Delete transcript"),
       s::all({s::shows("Delete this transcript? This cannot be undone."),
               drawn("Delete this transcript? This cannot be undone."), s::hides("Delete transcript")})},
      {"confirms", act::click("Delete"),
       s::all({s::hides(kMeeting), s::shows_all({"2 transcripts", kInvoice, kDentist}),
               [this](const Screenful&) -> std::string {
                 return history().find(kMeeting) == std::string::npos && history().find(kInvoice) != std::string::npos
                            ? ""
                            : "history.json still holds the deleted transcript";
               }})},
      {"reports a problem with a transcript", act::click_near(kDentist, "Report a problem"),
       s::all({s::shows_all({"Report a problem", "What you meant", "What went wrong?", "Edit the text to what you meant."}),
               s::disabled("report-send"), s::reads("report-send", "Send")})},
      {"writes what they meant",
       [](User& u) {
         if (!u.click_into("What you meant")) return false;
         u.press({keys::control, 'a'});
         u.type("Call the dentist on Friday");
         return true;
       },
       s::all({s::shows_all({"Change from what Talvo pasted", "Talvo sends what it heard, what it pasted, and your text."}),
               s::enabled("Send")})},
      {"says a word was heard wrong", act::click("Heard a word wrong"), s::enabled("Send")},
      {"sends it", act::click("Send"),
       s::all({s::shows_all({"Report sent", "Thanks. It helps Talvo get better.", "Undo"}), drawn("Report sent"),
               s::hides("What went wrong?"),
               history_holds(R"("reported":true)")})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(TranscriptsJourney);

}  // namespace
}  // namespace talvo::journeys
