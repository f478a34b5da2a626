// The Words page's state over a held link: what each change sends, where
// its errors show, the rows while a word is being added, the selection
// after a removal, conflicts and failed fetches, changes asked for during a
// fetch, words changed on another device while the editor is open, the
// leave guard and the keys.
#include "main_window/words_page.h"

#include <gtest/gtest.h>

#include <memory>

namespace talvo::main_window {
namespace {

namespace dc = dictionary_change;
using kelp::el::EditState;
using kelp::el::KeyEvent;
using kelp::el::NamedKey;
using Words = std::vector<std::string>;

// Scope and service identity are both set, because submit refuses to send without the latter. The
// link holds requests unanswered, so each test decides when an answer arrives and what it says.
std::shared_ptr<HeldLink> signed_in() {
  auto link = std::make_shared<HeldLink>();
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.service_identity = "client/acct";
  return link;
}

// At least one request must have been sent, since back() on an empty vector is undefined.
const request::SyncDictionary& last_request(const HeldLink& link) {
  return std::get<request::SyncDictionary>(link.requests.back());
}

// The service's answer to the page's last request.
void answer(HeldLink& link, DictionaryPage& page, DictionaryAnswer a) {
  // Takes the generation of the last request, without which finish_request would drop the answer.
  a.generation = last_request(link).generation;
  link.facts.answers.add(std::move(a));
  page.take_results();
}

void answer_list(HeldLink& link, DictionaryPage& page, Words words, std::int64_t revision = 1) {
  answer(link, page, DictionaryAnswer{.revision = revision, .words = std::move(words)});
}

// A shown page that loaded `words`.
DictionaryPage loaded(const std::shared_ptr<HeldLink>& link, Words words) {
  // Activating the page sends the first fetch, which answer_list then completes. The page comes
  // back with its words, revision 1 by default and nothing in flight.
  DictionaryPage page(link);
  page.set_active(true);
  answer_list(*link, page, std::move(words));
  return page;
}

KeyEvent key(NamedKey k) { return KeyEvent{.key = k}; }

TEST(WordsPageChanges, EachChangeGivesTheListOrTheRuleItBreaks) {
  Words full;
  // Exactly the 200 entries allowed, so a single addition breaks the limit.
  for (int i = 0; i < 200; ++i) full.push_back("word" + std::to_string(i));
  struct Case {
    const char* name;
    Words words;
    DictionaryChange change;
    std::expected<Words, std::string> result;
  };
  // "talvo" against "Talvo" shows that duplicates are found regardless of case, while Edit and
  // Remove look for the exact spelling. The 129 characters are one byte over the limit.
  const Case cases[] = {
      {"add appends", {"alpha"}, dc::Add{"beta"}, Words{"alpha", "beta"}},
      {"edit replaces the first equal word", {"a", "b", "c"}, dc::Edit{"b", "B2"}, Words{"a", "B2", "c"}},
      {"edit of a word gone appends", {"a"}, dc::Edit{"x", "y"}, Words{"a", "y"}},
      {"remove drops the word", {"a", "b"}, dc::Remove{"a"}, Words{"b"}},
      {"a 201st word", full, dc::Add{"one more"}, std::unexpected("Your dictionary can have at most 200 words or phrases.")},
      {"a duplicate", {"Talvo"}, dc::Add{"talvo"}, std::unexpected("This word or phrase is already in your dictionary.")},
      {"a markup character", {}, dc::Add{"<b>"}, std::unexpected("Words cannot contain line breaks, control characters, <, or >.")},
      {"too long", {}, dc::Add{std::string(129, 'x')}, std::unexpected("Enter a word or phrase with at most 128 bytes.")},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_dictionary_change(c.words, c.change), c.result) << c.name;
}

TEST(WordsPageChanges, AnAddedPhraseIsSentNormalisedAndClearsOnlyTheTextItWasSentFrom) {
  // The second run changes the field between request and answer, and that newer text must survive
  // the save.
  for (const bool typed_on : {false, true}) {
    auto link = signed_in();
    DictionaryPage page = loaded(link, {"alpha"});
    page.add_edit = EditState::from_text("  new \t  phrase ");
    page.submit_add();
    ASSERT_EQ(last_request(*link).words, (Words{"alpha", "new phrase"}));
    // The revision the list was loaded with, not the one the save will produce.
    EXPECT_EQ(last_request(*link).expected_revision, 1);
    if (typed_on) page.add_edit = EditState::from_text("  new \t  phrase x");
    answer_list(*link, page, {"alpha", "new phrase"}, 2);
    EXPECT_EQ(page.add_edit.text.empty(), !typed_on);
    EXPECT_EQ(page.selected, "new phrase");
    EXPECT_EQ(page.revision, 2);
  }
}

TEST(WordsPageChanges, ThePageRefusesA201stWordWithoutSendingIt) {
  Words full;
  for (int i = 0; i < 200; ++i) full.push_back("word" + std::to_string(i));
  auto link = signed_in();
  DictionaryPage page = loaded(link, full);
  // Counted after loading, because the first fetch is a request too. The same count later proves
  // that validation stopped the word before it was sent.
  const std::size_t sent = link->requests.size();
  page.add_edit = EditState::from_text("one more");
  page.submit_add();
  EXPECT_EQ(link->requests.size(), sent);
  EXPECT_EQ(page.change_error, (FieldError{ErrorPlace::AddInput, "Your dictionary can have at most 200 words or phrases."}));
}

TEST(WordsPageRows, AWordBeingAddedShowsWhereItSortsWithoutReorderingTheList) {
  struct Case {
    const char* word;
    std::vector<WordListRow> rows;
  };
  using word_row::Adding;
  using word_row::Word;
  // The words are compared in lower case: "beta2" comes after "beta" and before "gamma". A plain
  // byte comparison would put "Zeta" before "alpha".
  const Case cases[] = {
      {"Zeta", {Word{"alpha"}, Word{"Beta"}, Word{"gamma"}, Adding{"Zeta"}}},
      {"beta2", {Word{"alpha"}, Word{"Beta"}, Adding{"beta2"}, Word{"gamma"}}},
      {"Aardvark", {Adding{"Aardvark"}, Word{"alpha"}, Word{"Beta"}, Word{"gamma"}}},
  };
  for (const Case& c : cases) {
    auto link = signed_in();
    DictionaryPage page = loaded(link, {"alpha", "Beta", "gamma"});
    page.add_edit = EditState::from_text(c.word);
    page.submit_add();
    // No answer has been given, so the addition is still in flight; only then does rows() include
    // the Adding row.
    EXPECT_EQ(page.rows(), c.rows) << c.word;
  }
}

TEST(WordsPageRows, AfterARemovalTheWordNowInItsPlaceIsSelected) {
  struct Case {
    Words before;
    std::string removed;
    std::optional<std::string> selected;
  };
  // Removing the only word leaves nothing to select. Index 2 is past the end once "c" has left
  // three words, so the new last word is taken; in the list of five it now holds "d".
  const Case cases[] = {
      {{"only"}, "only", std::nullopt},
      {{"a", "b", "c"}, "c", "b"},
      {{"a", "b", "c", "d", "e"}, "c", "d"},
  };
  for (const Case& c : cases) {
    auto link = signed_in();
    DictionaryPage page = loaded(link, c.before);
    page.ask_remove(c.removed);
    ASSERT_EQ(page.confirm_remove, c.removed);
    // No field has the keyboard, so Enter reaches list_key, which finds the confirmation open and
    // sends the removal.
    EXPECT_TRUE(page.on_key(key(NamedKey::Enter))) << "Enter confirms";
    Words after = c.before;
    std::erase(after, c.removed);
    ASSERT_EQ(last_request(*link).words, after);
    // Closed as soon as the removal is sent, before any answer.
    EXPECT_FALSE(page.confirm_remove);
    answer_list(*link, page, after, 2);
    EXPECT_EQ(page.selected, c.selected) << c.removed;
  }
}

TEST(WordsPageConflicts, ARefusedRevisionShowsTheConflictMarksTheListStaleAndFetchesAtOnce) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"alpha"});
  page.add_edit = EditState::from_text("beta");
  page.submit_add();
  // Words and revision are left out, since finish_save reads only the error and the conflict flag
  // of a failed answer.
  answer(*link, page, DictionaryAnswer{.error = "conflict", .conflict = true});
  // A conflict shows the page's own sentence in place of the error text that came with the answer.
  EXPECT_EQ(page.change_error, (FieldError{ErrorPlace::AddInput, kDictionaryConflict}));
  EXPECT_TRUE(page.list_stale);
  EXPECT_EQ(page.add_edit.text, "beta") << "the text is kept";
  // This is the fetch that finish_save started, not the addition, which has already ended.
  ASSERT_TRUE(page.in_flight);
  EXPECT_FALSE(last_request(*link).words) << "a fetch, at once";
  EXPECT_FALSE(page.can_change());

  // The fetch fails: still stale, nothing can change.
  answer(*link, page, DictionaryAnswer{.error = "Could not reach your dictionary. Check your connection and try again."});
  // The failure also set the next refresh 30 seconds ahead, so the test calls retry below instead
  // of waiting for it.
  EXPECT_TRUE(page.list_stale);
  EXPECT_FALSE(page.can_change());
  EXPECT_EQ(page.load_error, "Could not reach your dictionary. Check your connection and try again.");
  EXPECT_EQ(page.words, (Words{"alpha"}));

  // A later fetch brings the other device's list.
  page.retry();
  answer_list(*link, page, {"alpha", "gamma"}, 3);
  EXPECT_FALSE(page.list_stale);
  EXPECT_TRUE(page.can_change());
  EXPECT_EQ(page.revision, 3);
}

TEST(WordsPageConflicts, AChangeAskedForDuringAFetchIsCheckedAtOnceAndSentWhenItEnds) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"alpha"});
  // Starts a plain fetch and leaves it open, the one state in which a change is queued.
  page.retry();
  ASSERT_TRUE(page.in_flight);
  const std::size_t sent = link->requests.size();
  page.add_edit = EditState::from_text("Alpha");
  page.submit_add();
  // Checked against the list already loaded, so the clash with "alpha" shows without waiting for
  // the fetch.
  EXPECT_EQ(page.change_error, (FieldError{ErrorPlace::AddInput, "This word or phrase is already in your dictionary."}));
  EXPECT_FALSE(page.queued);
  page.add_edit = EditState::from_text("beta");
  page.submit_add();
  EXPECT_EQ(page.queued, ChangeSource(change_source::AddInput{}));
  EXPECT_FALSE(page.change_error);
  EXPECT_EQ(link->requests.size(), sent);
  // This answer ends the fetch and replays the addition in the same call. It is built on the new
  // list and guarded by revision 4, not on the {"alpha"} it was typed against.
  answer_list(*link, page, {"alpha", "omega"}, 4);
  ASSERT_EQ(link->requests.size(), sent + 1);
  EXPECT_EQ(last_request(*link).words, (Words{"alpha", "omega", "beta"}));
  EXPECT_EQ(last_request(*link).expected_revision, 4);
}

TEST(WordsPageConflicts, AWordEditedHereAndRenamedElsewhereClosesTheEditorOrTurnsItStale) {
  for (const bool typed : {false, true}) {
    auto link = signed_in();
    DictionaryPage page = loaded(link, {"alpha", "Beta"});
    page.begin_edit("Beta");
    ASSERT_TRUE(page.edit_edit.focused);
    if (typed) page.edit_edit = EditState::from_text("Betta");
    page.retry();
    // "BETA" is not an exact match for "Beta", so the edited word counts as gone. Unchanged text
    // closes the editor; "Betta" is found nowhere in the list and is kept as stale.
    answer_list(*link, page, {"alpha", "BETA"}, 2);
    if (!typed) {
      EXPECT_FALSE(page.editing);
      continue;
    }
    EXPECT_TRUE(page.editing_stale);
    EXPECT_EQ(page.rows().front(), WordListRow(word_row::StaleEdit{}));
    page.save_edit();
    // The edit still names "Beta" as its old word. As that is missing from the list, the new
    // spelling is appended and "BETA" stays.
    EXPECT_EQ(last_request(*link).words, (Words{"alpha", "BETA", "Betta"})) << "saved as an addition";
  }
}

TEST(WordsPageConflicts, AnAnswerToAPageSinceResetIsDropped) {
  auto link = signed_in();
  DictionaryPage page(link);
  page.set_active(true);
  const std::uint64_t old = last_request(*link).generation;
  link->records.scope = "other";
  // The new scope resets the page and raises its generation, while the first fetch is still
  // unanswered.
  page.sync();
  // Carries the generation from before the reset, so its words must not reach the page.
  link->facts.answers.add(DictionaryAnswer{.generation = old, .revision = 9, .words = {"stale"}});
  page.take_results();
  EXPECT_FALSE(page.words);
}

TEST(WordsPageConflicts, WithoutTheServiceLinkAChangeSaysSo) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"alpha"});
  // The same scope without its link resets the page.
  link->records.service_identity.reset();
  // submit runs sync first, which finds the link gone and clears the words. It then returns before
  // anything is recorded as in flight.
  EXPECT_EQ(page.submit(std::nullopt, ""), kNoDictionaryService);
  EXPECT_FALSE(page.words);
  EXPECT_FALSE(page.in_flight);
}

TEST(WordsPageKeys, EscapeClosesTheConfirmationThenTheGuardThenTheEditor) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"alpha", "beta"});
  page.begin_edit("beta");
  page.edit_edit = EditState::from_text("betta");
  page.edit_edit.focused = false;
  // Allowed although the editor holds unsaved text, because "alpha" is not the word being edited.
  page.ask_remove("alpha");
  ASSERT_TRUE(page.confirm_remove);
  EXPECT_TRUE(page.on_key(key(NamedKey::Escape)));
  EXPECT_FALSE(page.confirm_remove);
  EXPECT_TRUE(page.editing) << "the confirmation goes first";
  // The unsaved "betta" makes the guard hold the move, which gives the next Escape something to
  // drop.
  EXPECT_FALSE(page.leave_guard(nav::Page{0}));
  EXPECT_TRUE(page.on_key(key(NamedKey::Escape)));
  EXPECT_FALSE(page.pending_navigation);
  EXPECT_TRUE(page.editing) << "the held move goes next";
  EXPECT_TRUE(page.on_key(key(NamedKey::Escape)));
  EXPECT_FALSE(page.editing);
  EXPECT_FALSE(page.on_key(key(NamedKey::Escape))) << "nothing left: passed on";
}

TEST(WordsPageKeys, TheListAnswersArrowsHomeEndF2AndDelete) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"a", "b", "c"});
  struct Step {
    KeyEvent key;
    std::optional<std::string> selected;
  };
  // Nothing is selected at first, so the first Down picks "a". Down on "c" and Up on "a" check
  // that the selection stops at the ends and does not wrap.
  const Step steps[] = {
      {key(NamedKey::Down), "a"}, {key(NamedKey::Down), "b"}, {key(NamedKey::End), "c"},
      {key(NamedKey::Down), "c"}, {key(NamedKey::Home), "a"}, {key(NamedKey::Up), "a"},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(page.on_key(s.key));
    EXPECT_EQ(page.selected, s.selected);
  }
  EXPECT_EQ(page.posted.reveals.back(), word_row_key("a"));
  EXPECT_TRUE(page.on_key(key(NamedKey::Delete)));
  EXPECT_EQ(page.confirm_remove, "a");
  EXPECT_TRUE(page.on_key(key(NamedKey::Escape)));
  EXPECT_TRUE(page.on_key(KeyEvent{.key = kelp::el::FunctionKey{2}}));
  EXPECT_EQ(page.editing, "a");
  // The focused editor alone would make on_key pass this on, and so would Shift.
  EXPECT_FALSE(page.on_key(KeyEvent{.key = NamedKey::Down, .shift = true})) << "the editor has the keyboard";
}

TEST(WordsPageGuard, UnsavedTextHoldsTheMoveUntilDiscardedOrSaved) {
  for (const bool save : {false, true}) {
    auto link = signed_in();
    DictionaryPage page = loaded(link, {"alpha"});
    // Starting on the other tab makes the switch back to Spellings visible in the check below.
    page.tab = WordsTab::Spoken;
    page.add_edit = EditState::from_text("beta");
    EXPECT_FALSE(page.leave_guard(nav::Page{3}));
    EXPECT_EQ(page.tab, WordsTab::Spellings) << "the unsaved text is shown";
    if (!save) {
      // Empties both fields and posts the held move in the same call.
      page.discard();
      EXPECT_TRUE(page.add_edit.text.empty());
    } else {
      page.guard_save();
      EXPECT_TRUE(page.posted.navigate.empty()) << "not before the save ended";
      // The addition is in flight now, so this takes the saving branch and holds the same target
      // again.
      EXPECT_FALSE(page.leave_guard(nav::Page{3})) << "saving holds the move without a guard";
      // The field still equals the text that was sent, so finish_save clears it, finds nothing
      // unsaved and posts the move.
      answer_list(*link, page, {"alpha", "beta"}, 2);
    }
    EXPECT_EQ(page.posted.navigate, (std::vector<NavTarget>{nav::Page{3}}));
    EXPECT_FALSE(page.pending_navigation);
  }
}

TEST(WordsPageGuard, AFailedSaveDropsTheHeldMove) {
  auto link = signed_in();
  DictionaryPage page = loaded(link, {"alpha"});
  page.add_edit = EditState::from_text("beta");
  page.submit_add();
  // Held because the addition is in flight, not because the text is unsaved.
  EXPECT_FALSE(page.leave_guard(nav::Page{0}));
  // The error drops the held move. The fetch that follows a failed save does not bring it back, so
  // the user stays with the message.
  answer(*link, page, DictionaryAnswer{.error = "Talvo denied access to this dictionary."});
  EXPECT_FALSE(page.pending_navigation);
  EXPECT_TRUE(page.posted.navigate.empty());
  EXPECT_EQ(page.change_error, (FieldError{ErrorPlace::AddInput, "Talvo denied access to this dictionary."}));
}

}  // namespace
}  // namespace talvo::main_window
