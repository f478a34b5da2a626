// The Snippets page as a user works it: a new snippet drafted and saved into
// the account, then an edit that the page holds back when the user leaves,
// until they discard it.
#include <gtest/gtest.h>

#include "main/journeys/testing/journey.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

class SnippetsJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    start_talvo(finished_setup());
  }
};

TEST_P(SnippetsJourney, DraftsSavesAndGuardsAnEdit) {
  walk({
      {"opens Snippets", act::click("Snippets"),
       s::all({s::shows_all({"Phrases that Talvo expands into saved text.", "No snippets yet",
                             "Say a phrase, and Talvo types the saved text."}),
               s::enabled("snippet-add")})},
      {"adds a snippet", act::click("snippet-add"),
       s::all({s::shows_all({"New snippet", "Draft", "No text yet", "Not saved", "Phrase", "Text"}),
               s::hides("No snippets yet")})},
      // The new draft puts the keys in its Phrase field.
      {"types its phrase", act::type("my   address"), s::field("snippet-phrase", "my   address")},
      {"goes to the Text field and types it",
       [](User& u) {
         u.press({keys::tab});
         u.type("1 Main Street");
         return true;
       },
       s::all({s::field("snippet-text", "1 Main Street"), s::shows("1 Main Street")})},
      {"saves it", act::click("snippet-save"),
       s::all({s::shows_all({"Saved", "my address", "1 Main Street"}), drawn("my address"), s::hides("Draft"),
               // The store keeps the phrase's words joined by single spaces.
               s::field("snippet-phrase", "my address"), history_holds(R"("phrase":"my address")")})},
      {"edits the text", act::type_into("snippet-text", " West"),
       s::all({s::field("snippet-text", "1 Main Street West"), s::shows("Not saved")})},
      {"leaves for the Words page", act::click("Words"),
       s::all({s::shows_all({"This snippet has changes that are not saved.", "Cancel", "Discard", "Save"}),
               drawn("This snippet has changes that are not saved."),
               s::state("nav-Snippets", "selected")})},
      {"discards the edit", act::click("guard-discard"),
       s::all({s::shows_all({"Words", "How Talvo spells your words and reads what you say."}),
               s::state("nav-Words", "selected"), s::hides("This snippet has changes that are not saved.")})},
      {"comes back to Snippets", act::click("Snippets"),
       s::all({s::field("snippet-text", "1 Main Street"), s::shows("Saved"), s::hides("Not saved")})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(SnippetsJourney);

}  // namespace
}  // namespace talvo::journeys
