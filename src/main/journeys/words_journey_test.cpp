// The Words page as a user works it: a spelling added to the account's
// dictionary shows in the list and its count, and the page answers a
// duplicate and a spelling it cannot take with why, adding neither.
#include <gtest/gtest.h>

#include <algorithm>

#include "main/journeys/testing/journey.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

class WordsJourney : public Journey {};

// Replaces what the add field holds with `text` and presses Enter.
std::function<bool(User&)> add(std::string text) {
  return [text](User& u) {
    if (!u.click_into("Add a word")) return false;
    u.press({keys::control, 'a'});
    u.type(text);
    u.press({keys::enter});
    return true;
  };
}

TEST_P(WordsJourney, AddsASpellingAndRefusesADuplicateAndAnInvalidOne) {
  start_talvo(finished_setup());
  if (HasFatalFailure()) return;
  walk({
      {"opens Words", act::click("Words"),
       s::all({s::shows_all({"How Talvo spells your words and reads what you say.", "Spellings", "Spoken",
                             "Hints for the speech model. It can still spell a word differently.", "No words yet",
                             "0 words"})})},
      {"adds Kubernetes", add("Kubernetes"),
       s::all({s::shows_all({"Kubernetes", "1 word"}), drawn("Kubernetes"), s::hides("No words yet"),
               s::field("dictionary-add-input", "")})},
      {"adds it again", add("Kubernetes"),
       s::all({s::shows_all({"This word or phrase is already in your dictionary.", "1 word"}),
               drawn("This word or phrase is already in your dictionary."),
               s::field("dictionary-add-input", "Kubernetes")})},
      {"adds a spelling with a bracket", add("a<b"),
       s::all({s::shows_all({"Words cannot contain line breaks, control characters, <, or >.", "1 word"}),
               s::hides("This word or phrase is already in your dictionary."), s::field("dictionary-add-input", "a<b")})},
  });
}

TEST_P(WordsJourney, ThirteenWordsScrollInsideTheirCard) {
  std::string words;
  for (int i = 1; i <= 13; ++i) words += std::string(words.empty() ? "" : ", ") + "\"Spelling" + std::to_string(i) + "\"";
  transcription::testing::stand_in_service().control(R"({"state": {"dictionary": {"revision": 3, "words": [)" + words +
                                                    "]}}}");
  start_talvo(finished_setup());
  if (HasFatalFailure()) return;
  // No word draws outside the list's card: where a row lies beyond it, the
  // screen shows nothing but the page there, and the texts the page itself
  // shows there (the count below the card).
  const Sight inside_the_list = [this](const Screenful& screen) -> std::string {
    const Accessible* list = screen.keyed("dictionary-list");
    if (list == nullptr) return "no list";
    const Extents card = list->extents;
    const std::vector<const Accessible*> rows = screen.below(*list);
    std::vector<Extents> page_texts;
    for (const Accessible& a : screen.all()) {
      if (a.window != list->window || &a == list || std::ranges::find(rows, &a) != rows.end()) continue;
      if (!a.shown().empty() && !a.extents.holds(card)) page_texts.push_back(a.extents);
    }
    const auto of_the_page = [&](int x, int y) {
      return std::ranges::any_of(page_texts, [&](const Extents& e) { return e.holds({.x = x, .y = y, .width = 1, .height = 1}); });
    };
    const std::optional<Extents> window = user().window();
    if (!window) return "the window is not on the screen";
    for (const Accessible* row : rows) {
      if (!row->key.starts_with("dictionary-word-") || row->extents.y + row->extents.height <= card.y + card.height) {
        continue;
      }
      const int top = std::max(row->extents.y, card.y + card.height + 1);
      const int bottom = std::min(row->extents.y + row->extents.height, window->height);
      if (bottom <= top) continue;
      const std::optional<Shot> shot = desk().grab(
          {.x = window->x + row->extents.x, .y = window->y + top, .width = row->extents.width, .height = bottom - top});
      if (!shot) return "the screen could not be read";
      int low = 255, high = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = row->extents.x; x < row->extents.x + row->extents.width; ++x) {
          if (of_the_page(x, y)) continue;
          const int luma = shot->at(window->x + x, window->y + y).luma();
          low = std::min(low, luma);
          high = std::max(high, luma);
        }
      }
      if (high - low > 40) return row->key + " draws below the list's card";
    }
    return "";
  };
  walk({
      {"opens Words", act::click("Words"), s::all({s::shows_all({"Spelling1", "13 words"}), inside_the_list})},
      {"turns the wheel over the list", act::scroll_over("Spelling1", 12),
       s::all({s::shows_all({"Spelling13", "13 words"}), inside_the_list})},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(WordsJourney);

}  // namespace
}  // namespace talvo::journeys
