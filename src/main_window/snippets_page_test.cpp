// The Snippets page's state over a held link: refusals and failed changes,
// reconciling with changes made on another device, and its keys.
#include "main_window/snippets_page.h"

#include <gtest/gtest.h>

#include <memory>

namespace talvo::main_window {
namespace {

namespace sel = snippet_selection;
using kelp::el::KeyEvent;
using kelp::el::NamedKey;

// Ids in list order: kA is row 0, which a new page selects, and kB is row 1.
constexpr const char* kA = "a1";
constexpr const char* kB = "b2";

// A store that is ready for the page: a scope, nothing loading, the service connected, and two
// snippets cached under the same "acct" the scope names. Each call makes a link of its own, so a
// test may change its records freely.
std::shared_ptr<HeldLink> two_snippets() {
  auto link = std::make_shared<HeldLink>();
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.snippet_service = true;
  link->records.snippets_connected = true;
  link->records.saved.snippet_cache["acct"].snippets = {{kA, "sign off", "Best,"}, {kB, "my phone", "555 0100"}};
  return link;
}

// The store's answer to the page's last request.
void answer(HeldLink& link, SnippetsPage& page, std::optional<std::uint64_t> change, std::optional<std::string> error) {
  // The page's save or delete request carries a ticket, and the answer has to bear the same one.
  // Other requests give 0. There must be a request already, since back() on an empty container is
  // undefined.
  const std::uint64_t ticket = std::visit(
      [](const auto& r) -> std::uint64_t {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, request::SaveSnippet> || std::is_same_v<R, request::DeleteSnippet>) return r.ticket;
        return 0;
      },
      link.requests.back());
  link.facts.answers.add(SnippetStart{.ticket = ticket, .change = change, .error = std::move(error)});
  page.take_results();
}

// Two halves on one page: a save with a move waiting behind it, then a delete from its open
// confirmation, both refused by the store.
TEST(SnippetsPageState, ARefusedSaveKeepsTheEditsAndARefusedDeleteClosesTheConfirmation) {
  auto link = two_snippets();
  SnippetsPage page(link);
  ASSERT_EQ(page.selection, SnippetSelection(sel::Saved{kA}));
  page.text_edit = kelp::el::EditState::from_text("Best wishes,");
  // The edit above makes this move wait in pending_navigation, which gives the refusal something
  // to drop.
  page.request_navigation(nav::Snippet{kB});
  ASSERT_TRUE(page.pending_navigation);
  page.save();
  ASSERT_EQ(link->requests.size(), 1u);
  // The request carries the stored snippet the edit began from, so expected has "Best," and not
  // the typed "Best wishes,".
  EXPECT_EQ(std::get<request::SaveSnippet>(link->requests[0]).expected,
            (api::snippet_model::Snippet{kA, "sign off", "Best,"}));
  answer(*link, page, std::nullopt, "Wait for the current change to finish.");
  EXPECT_FALSE(page.change);
  EXPECT_EQ(page.message, "Wait for the current change to finish.");
  EXPECT_FALSE(page.pending_navigation) << "a refused save drops the held move";
  EXPECT_EQ(page.text_edit.text, "Best wishes,");

  // Puts the stored text back, so the delete starts without the edits that the refused save kept.
  page.discard();
  page.confirm_delete = true;
  page.delete_current();
  answer(*link, page, std::nullopt, "Sign in to change snippets.");
  EXPECT_FALSE(page.confirm_delete);
  EXPECT_EQ(page.message, "Sign in to change snippets.");
  EXPECT_EQ(page.selection, SnippetSelection(sel::Saved{kA}));
}

// A save ends in two steps: the answer accepts it as change 7, and a later report with that number
// closes it. The report numbered 6 has to leave the page waiting, though it tells of the same
// snippet.
TEST(SnippetsPageState, AChangeThatFailsLaterShowsItsTextAndAResultOfAnotherChangeIsIgnored) {
  auto link = two_snippets();
  SnippetsPage page(link);
  page.phrase_edit = kelp::el::EditState::from_text("sign   off");
  page.save();
  answer(*link, page, 7, std::nullopt);
  ASSERT_TRUE(page.change);
  link->records.snippet_reports.push_back({history::SnippetSaved{kA}, 6});
  page.take_results();
  EXPECT_TRUE(page.change) << "a report of another change";
  link->records.snippet_reports.push_back({history::SnippetFailed{"Could not reach Talvo."}, 7});
  page.take_results();
  EXPECT_FALSE(page.change);
  EXPECT_EQ(page.message, "Could not reach Talvo.");
  // The phrase stays as typed, with its three spaces, so the user can save again without typing it
  // anew.
  EXPECT_EQ(page.phrase_edit.text, "sign   off");
}

// Each case changes the store behind an open page and then calls sync(). A page without edits
// follows the store; an edited one keeps its text, and a message appears where that text and the
// store disagree.
TEST(SnippetsPageState, ChangesFromAnotherDeviceAreReconciled) {
  struct Case {
    const char* name;
    bool dirty;
    std::optional<api::snippet_model::Snippet> stored;  // none: deleted there
    SnippetSelection selection;
    std::optional<std::string> message;
    const char* text;
  };
  // In the third case the typed text equals the new stored text, so there is nothing left to warn
  // about. In the fourth the edits become a draft, as their snippet is gone; in the last the page
  // moves on to kB.
  const Case cases[] = {
      {"clean, changed", false, api::snippet_model::Snippet{kA, "sign off", "Cheers,"}, sel::Saved{kA}, std::nullopt, "Cheers,"},
      {"edited, changed", true, api::snippet_model::Snippet{kA, "sign off", "Cheers,"}, sel::Saved{kA},
       "This snippet changed on another device. Save to replace it with your version, or Discard to load the latest version.",
       "Kind regards,"},
      {"edited to the new version", true, api::snippet_model::Snippet{kA, "sign off", "Kind regards,"}, sel::Saved{kA},
       std::nullopt, "Kind regards,"},
      {"edited, deleted", true, std::nullopt, sel::New{},
       "This snippet was deleted on another device. Save to keep your version as a new snippet, or Discard it.",
       "Kind regards,"},
      {"clean, deleted", false, std::nullopt, sel::Saved{kB}, std::nullopt, "555 0100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = two_snippets();
    SnippetsPage page(link);
    // The edit comes before the store changes, so the page still holds "Best," as its starting
    // point.
    if (c.dirty) page.text_edit = kelp::el::EditState::from_text("Kind regards,");
    auto& snippets = link->records.saved.snippet_cache["acct"].snippets;
    if (c.stored) {
      snippets[0] = *c.stored;
    } else {
      snippets.erase(snippets.begin());
    }
    page.sync();
    EXPECT_EQ(page.selection, c.selection);
    EXPECT_EQ(page.message, c.message);
    EXPECT_EQ(page.text_edit.text, c.text);
  }
}

// Order of the flags: cmd, then shift, so key(k, true, true) is Primary+Shift.
KeyEvent key(kelp::el::Key k, bool cmd = false, bool shift = false) {
  return KeyEvent{.key = std::move(k), .shift = shift, .cmd = cmd};
}

// Runs each key on a fresh page with kA selected, and checks both the return value and the state
// left behind. A row may leave before or after null where it has nothing to prepare or check.
TEST(SnippetsPageState, Keys) {
  struct Case {
    const char* name;
    std::function<void(SnippetsPage&)> before;
    KeyEvent event;
    bool consumed;
    std::function<bool(const SnippetsPage&, const HeldLink&)> after;
  };
  const auto edited = [](SnippetsPage& p) { p.text_edit = kelp::el::EditState::from_text("Cheers,"); };
  const auto saved_once = [](const SnippetsPage&, const HeldLink& l) { return l.requests.size() == 1; };
  const Case cases[] = {
      {"Escape with nothing to drop", nullptr, key(NamedKey::Escape), false, nullptr},
      {"Escape closes the confirmation", [](SnippetsPage& p) { p.confirm_delete = true; }, key(NamedKey::Escape), true,
       [](const SnippetsPage& p, const HeldLink&) { return !p.confirm_delete; }},
      {"Escape drops the edits", edited, key(NamedKey::Escape), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.text_edit.text == "Best,"; }},
      {"Primary+S saves", edited, key(kelp::el::CommandKey{'s'}, true), true, saved_once},
      {"Primary+Shift+S does not", edited, key(kelp::el::CommandKey{'s'}, true, true), false,
       [](const SnippetsPage&, const HeldLink& l) { return l.requests.empty(); }},
      {"Down opens the next snippet", nullptr, key(NamedKey::Down), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.selection == SnippetSelection(sel::Saved{kB}) && p.list_active; }},
      {"Up on the first changes nothing", nullptr, key(NamedKey::Up), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.selection == SnippetSelection(sel::Saved{kA}) && p.list_active; }},
      {"Down with edits is held", edited, key(NamedKey::Down), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.selection == SnippetSelection(sel::Saved{kA}) && p.pending_navigation; }},
      {"End opens the last", nullptr, key(NamedKey::End), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.selection == SnippetSelection(sel::Saved{kB}); }},
      {"Enter puts the keyboard in the phrase", nullptr, key(NamedKey::Enter), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.focus_request == SnippetField::Phrase; }},
      {"Tab in the phrase moves to the text", [](SnippetsPage& p) { p.phrase_edit.focused = true; }, key(NamedKey::Tab), true,
       [](const SnippetsPage& p, const HeldLink&) { return p.focus_request == SnippetField::Text; }},
      {"a list key while a field is focused", [](SnippetsPage& p) { p.text_edit.focused = true; }, key(NamedKey::Down), false,
       [](const SnippetsPage& p, const HeldLink&) { return p.selection == SnippetSelection(sel::Saved{kA}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = two_snippets();
    SnippetsPage page(link);
    // Calling an empty std::function throws, hence the test for null.
    if (c.before) c.before(page);
    EXPECT_EQ(page.on_key(c.event), c.consumed);
    if (c.after) {
      EXPECT_TRUE(c.after(page, *link));
    }
  }
}

}  // namespace
}  // namespace talvo::main_window
