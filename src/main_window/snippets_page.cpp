/*
 * Keeps the snippet editor in step with the store's cache and carries its saves and deletions
 * through to their end. A change goes out as a request with a ticket; `take_results` matches the
 * answer by ticket, learns the change's number from it, and passes the report with that number to
 * `finish_change`. While a change is under way, `sync` leaves the editor alone unless the account
 * changes, and no second change starts. A move away from edited text is held in
 * `pending_navigation` until a save or a discard lets it go on.
 */
#include "main_window/snippets_page.h"

#include <algorithm>

#include "kelp/fields/edit_ops.h"
#include "main_window/look.h"

namespace talvo::main_window {

using api::snippet_model::Snippet;
namespace sel = snippet_selection;

namespace {

constexpr const char* kDeletedElsewhere =
    "This snippet was deleted on another device. Save to keep your version as a new snippet, or Discard it.";
constexpr const char* kChangedElsewhere =
    "This snippet changed on another device. Save to replace it with your version, or Discard to load the latest version.";

// Null for a draft and for no selection. The pointer leads into `selection`, so it must not be
// used after `selection` is assigned.
const std::string* saved_id(const SnippetSelection& s) {
  const auto* saved = std::get_if<sel::Saved>(&s);
  return saved ? &saved->id : nullptr;
}

// Equal text returns early, so the rest of the edit state survives a reload that changes nothing.
// Otherwise the state is built afresh, and the focus flag is carried over so that the field does
// not lose the keyboard.
void set_text(kelp::el::EditState& edit, const std::string& text) {
  if (edit.text == text) return;
  const bool focused = edit.focused;
  edit = kelp::el::EditState::from_text(text);
  edit.focused = focused;
}

}  // namespace

// Numbers the answers in rising order and keeps the newest 16; the 17th pushes out the first.
// Readers remember the last number they took, not a position, so dropping old entries does not
// upset them.
void PageAnswers::add(SnippetStart answer) {
  answer.seq = next_seq++;
  snippet_starts.push_back(std::move(answer));
  if (snippet_starts.size() > 16) snippet_starts.erase(snippet_starts.begin());
}

// Null means no account or no cached copy yet, while an empty list means the account has no
// snippets. The pointer leads into the store's cache.
const std::vector<Snippet>* scope_snippets(const StoreFacts& store) {
  if (!store.scope) return nullptr;
  const auto found = store.saved.snippet_cache.find(*store.scope);
  return found == store.saved.snippet_cache.end() ? nullptr : &found->second.snippets;
}

// Returns a copy, so callers can go on using it after they replace the selection.
std::optional<Snippet> stored_snippet(const StoreFacts& store, std::string_view id) {
  const std::vector<Snippet>* cache = scope_snippets(store);
  if (!cache) return std::nullopt;
  for (const Snippet& s : *cache) {
    if (s.id == id) return s;
  }
  return std::nullopt;
}

SnippetsPage::SnippetsPage(std::shared_ptr<ControllerLink> l) : link(std::move(l)) {
  // Answers and reports given before this page existed are not its own.
  const PageAnswers& answers = link->controller().answers;
  // `add` appends in rising order, so the last answer has the highest number. The reports below
  // are searched for their maximum and need no such order.
  if (!answers.snippet_starts.empty()) seen_start = answers.snippet_starts.back().seq;
  for (const history::SnippetReport& r : link->store().snippet_reports) seen_report = std::max(seen_report, r.seq);
  if (link->store().revision != ~std::uint64_t{0}) {
    seen_revision = link->store().revision;
    sync();
  }
}

// With nothing selected there is nothing to lose, whatever the buffers hold. A draft is compared
// with empty saved texts, so it becomes dirty with the first character typed.
bool SnippetsPage::is_dirty() const {
  if (std::holds_alternative<sel::None>(selection)) return false;
  return phrase_edit.text != saved_phrase || text_edit.text != saved_text;
}

// An empty draft counts as unsaved here, although `is_dirty` is false for it.
bool SnippetsPage::is_unsaved() const { return !saved_id(selection) || is_dirty(); }

bool SnippetsPage::can_change() const {
  const StoreFacts& store = link->store();
  return !change && store.scope && !store.loading && store.snippet_service;
}

// The saved copy is emptied along with the buffers; otherwise a fresh draft would look edited at
// once.
void SnippetsPage::clear_editor() {
  saved_phrase.clear();
  saved_text.clear();
  set_text(phrase_edit, "");
  set_text(text_edit, "");
}

void SnippetsPage::reveal(const std::string& id) { posted.reveals.push_back(user_key("snippet-", id)); }

void SnippetsPage::set_editor(const std::string& phrase, const std::string& text) {
  set_text(phrase_edit, phrase);
  set_text(text_edit, text);
}

// Built from the copy last loaded or saved, not from the buffers, so a request states which
// version the edit started from. A draft has none, and `save` then sends an empty `expected`.
std::optional<Snippet> SnippetsPage::expected_snapshot() const {
  const std::string* id = saved_id(selection);
  if (!id) return std::nullopt;
  return Snippet{*id, saved_phrase, saved_text};
}

void SnippetsPage::sync() {
  const StoreFacts& store = link->store();
  // Comes before the test for a running change, so switching accounts drops that change too. Its
  // late answer or report then finds no change to match and is passed over.
  if (store.scope != scope) {
    // Another account (or none): nothing of the last one's editing stays.
    scope = store.scope;
    selection = sel::None{};
    message.reset();
    confirm_delete = false;
    pending_navigation.reset();
    change.reset();
    clear_editor();
  }
  // While a change is under way the comparison waits; `finish_change` clears the change and calls
  // this again.
  if (!store.scope || store.loading || change) return;
  if (const std::string* id = saved_id(selection)) {
    const bool dirty = is_dirty();
    const std::optional<Snippet> stored = stored_snippet(store, *id);
    if (!stored) {
      if (dirty) {
        // The typed text stays in the buffers, but the snippet behind it is gone. As a draft with
        // an empty saved copy, it is sent by the next save without an expected version.
        selection = sel::New{};
        saved_phrase.clear();
        saved_text.clear();
        message = kDeletedElsewhere;
      } else {
        selection = sel::None{};
      }
    } else if (stored->phrase == saved_phrase && stored->text == saved_text) {
    } else if (dirty) {
      // Only the saved copy moves to the new version; the typed text stays. With "a" saved, "b"
      // typed and "b" arriving from the store, the editor is no longer dirty and no message
      // appears.
      saved_phrase = stored->phrase;
      saved_text = stored->text;
      if (is_dirty()) message = kChangedElsewhere;
    } else {
      open(stored->id);
    }
  }
  const std::vector<Snippet>* cache = scope_snippets(store);
  if (std::holds_alternative<sel::None>(selection) && cache && !cache->empty()) open(cache->front().id);
}

// Replaces the buffers without asking, so moves made by the user have to pass `leave_guard` first.
// An id that is not in the cache changes nothing.
void SnippetsPage::open(const std::string& id) {
  const std::optional<Snippet> stored = stored_snippet(link->store(), id);
  if (!stored) return;
  set_editor(stored->phrase, stored->text);
  saved_phrase = stored->phrase;
  saved_text = stored->text;
  selection = sel::Saved{id};
  message.reset();
  confirm_delete = false;
  reveal(id);
}

// A request made during a change is dropped, whereas a direct call of `leave_guard` holds the
// target until the change ends.
void SnippetsPage::request_navigation(const SnippetTarget& target) {
  if (change) return;
  if (leave_guard(target)) perform(target);
}

bool SnippetsPage::leave_guard(const SnippetTarget& target) {
  if (change) {
    pending_navigation = target;
    return false;
  }
  if (is_dirty()) {
    pending_navigation = target;
    confirm_delete = false;
    return false;
  }
  return true;
}

void SnippetsPage::perform(const SnippetTarget& held) {
  // The target may be the held one itself, which is dropped first.
  const SnippetTarget target = held;
  pending_navigation.reset();
  if (const auto* s = std::get_if<nav::Snippet>(&target)) {
    open(s->id);
    list_active = true;
  } else if (std::holds_alternative<NewSnippet>(target)) {
    selection = sel::New{};
    message.reset();
    confirm_delete = false;
    list_active = false;
    clear_editor();
    posted.list_to_start = true;
    focus_request = SnippetField::Phrase;
  } else {
    posted.navigate.push_back(std::get<NavTarget>(target));
  }
}

void SnippetsPage::save() {
  if (change || std::holds_alternative<sel::None>(selection)) return;
  // A stored snippet without edits needs no request, but a held navigation can go ahead.
  if (saved_id(selection) && !is_dirty()) {
    if (pending_navigation) perform(*pending_navigation);
    return;
  }
  const std::uint64_t ticket = next_ticket++;
  // Set before the request goes out, which blocks a second save. The texts are kept as sent, so
  // `finish_change` can tell whether the user typed more in the meantime.
  change = PageSnippetChange{.phrase = phrase_edit.text, .text = text_edit.text, .ticket = ticket};
  message.reset();
  link->request(request::SaveSnippet{.expected = expected_snapshot(), .phrase = phrase_edit.text,
                                     .text = text_edit.text, .ticket = ticket});
}

void SnippetsPage::delete_current() {
  if (change) return;
  const std::optional<Snippet> expected = expected_snapshot();
  if (!expected) return;
  // Looked up while the snippet can still be found in the list; `finish_change` uses it to choose
  // the neighbour to open.
  std::optional<std::size_t> position;
  if (const std::vector<Snippet>* cache = scope_snippets(link->store())) {
    const auto found = std::find_if(cache->begin(), cache->end(), [&](const Snippet& s) { return s.id == expected->id; });
    if (found != cache->end()) position = static_cast<std::size_t>(found - cache->begin());
  }
  const std::uint64_t ticket = next_ticket++;
  // The confirmation stays up, reading "Deleting…", until the store reports the end.
  change = PageSnippetChange{.select_after = position, .ticket = ticket, .deleting = true};
  pending_navigation.reset();
  link->request(request::DeleteSnippet{.snippet = *expected, .ticket = ticket});
}

// Needs a change under way, as it reads it without a test. Selection and buffers are left alone,
// so refused text can be sent again.
void SnippetsPage::change_refused(const std::string& text) {
  const bool deleting = change->deleting;
  change.reset();
  message = text;
  if (deleting) {
    confirm_delete = false;
  } else {
    pending_navigation.reset();
  }
}

bool SnippetsPage::take_results() {
  // A field asked to take the keyboard has it now.
  if ((focus_request == SnippetField::Phrase && phrase_edit.focused) ||
      (focus_request == SnippetField::Text && text_edit.focused)) {
    focus_request.reset();
  }
  bool changed = false;
  for (const SnippetStart& s : link->controller().answers.snippet_starts) {
    if (s.seq <= seen_start) continue;
    seen_start = s.seq;
    // Skips answers to other tickets and to a change that already has its number.
    if (!change || change->ticket != s.ticket || change->change_id) continue;
    changed = true;
    if (s.error) {
      change_refused(*s.error);
    } else {
      change->change_id = s.change;
    }
  }
  for (const history::SnippetReport& r : link->store().snippet_reports) {
    if (r.seq <= seen_report) continue;
    // A report of a change the page has not heard numbered yet waits for it.
    if (change && !change->change_id) break;
    seen_report = r.seq;
    // A report carries the number of the change it ends. If the answer numbers the change 8, the
    // report with 8 finishes it. If that report is seen first, the loop stops with `seen_report`
    // still below 8, and a later call takes it.
    if (change && change->change_id == r.seq) {
      finish_change(r.seq, r);
      changed = true;
    }
  }
  return changed;
}

void SnippetsPage::finish_change(std::uint64_t change_id, const history::SnippetReport& report) {
  if (!change || change->change_id != change_id) return;
  const PageSnippetChange done = std::move(*change);
  // Must be cleared before the `sync` at the end, which returns early while a change is set.
  change.reset();
  confirm_delete = false;
  const StoreFacts& store = link->store();
  bool succeeded = false;
  if (const auto* failed = std::get_if<history::SnippetFailed>(&report.outcome)) {
    message = failed->sentence;
    pending_navigation.reset();
  } else if (done.deleting) {
    succeeded = true;
    selection = sel::None{};
    clear_editor();
    const std::vector<Snippet>* cache = scope_snippets(store);
    if (done.select_after && cache && !cache->empty()) {
      // The index is limited to the shortened list. Deleting the last of three gives position 2
      // with two left, so index 1 opens; deleting the first opens the new first.
      open((*cache)[std::min(*done.select_after, cache->size() - 1)].id);
    }
    list_active = true;
  } else {
    succeeded = true;
    const std::string& id = std::get<history::SnippetSaved>(report.outcome).id;
    if (const std::optional<Snippet> stored = stored_snippet(store, id)) {
      // Text typed during the save stays; otherwise the editor takes the stored form.
      if (phrase_edit.text == done.phrase && text_edit.text == done.text) set_editor(stored->phrase, stored->text);
      selection = sel::Saved{id};
      // Set even if the user typed on during the save, so the extra text counts as an edit of the
      // version just stored.
      saved_phrase = stored->phrase;
      saved_text = stored->text;
      message.reset();
      reveal(id);
    }
  }
  sync();
  // Text typed during the save keeps the editor dirty, and the target then stays held.
  if (succeeded && pending_navigation && (std::holds_alternative<sel::None>(selection) || !is_dirty())) {
    perform(*pending_navigation);
  }
}

void SnippetsPage::discard() {
  if (change) return;
  message.reset();
  confirm_delete = false;
  if (const std::string* id = saved_id(selection)) {
    // Passes a copy of the id, because `open` assigns the `selection` that holds the original.
    open(std::string(*id));
  } else if (std::holds_alternative<sel::New>(selection)) {
    selection = sel::None{};
    clear_editor();
    const std::vector<Snippet>* cache = scope_snippets(link->store());
    if (cache && !cache->empty()) open(cache->front().id);
  }
  if (pending_navigation) perform(*pending_navigation);
}

}  // namespace talvo::main_window
