/*
 * Keeps the page's dictionary state and moves it forward one tracked request at a time. User
 * changes pass through request_change, which validates them and then either sends the whole new
 * list through submit or parks their source in queued while a plain fetch runs. Answers enter
 * through take_results and finish_request, which hands them to finish_fetch or finish_save. sync
 * runs before a request is built and before an answer is accepted, so a changed scope or service
 * link clears the state first. Effects on the window are only collected in posted.
 */
#include "main_window/words_page.h"

#include <algorithm>
#include <chrono>

#include "api/dictionary_model/dictionary_rules.h"
#include "api/snippet_model/unicode_text.h"
#include "main_window/look.h"

namespace talvo::main_window {

namespace dc = dictionary_change;
namespace cs = change_source;

namespace {

// Counted from the end of a fetch or of a successful save. Showing the page again does not wait
// for it, because set_active clears refresh_at.
constexpr auto kRefreshAfter = std::chrono::seconds(30);

// Equal text returns early and leaves the edit state untouched. Otherwise a fresh state is built
// and the focus flag carried over, so replacing the text does not take the keyboard from the
// field.
void set_buffer(kelp::el::EditState& edit, const std::string& text) {
  if (edit.text == text) return;
  const bool focused = edit.focused;
  edit = kelp::el::EditState::from_text(text);
  edit.focused = focused;
}

ErrorPlace place_of(const ChangeSource& source) {
  if (std::holds_alternative<cs::AddInput>(source)) return ErrorPlace::AddInput;
  if (std::holds_alternative<cs::Editor>(source)) return ErrorPlace::Editor;
  return ErrorPlace::Remove;
}

// The comparison is exact, so "Beta" counts as gone once the list holds "BETA". A list that has
// not loaded contains nothing.
bool in_list(const std::optional<std::vector<std::string>>& words, const std::string& w) {
  return words && std::find(words->begin(), words->end(), w) != words->end();
}

}  // namespace

// Overwrites whatever seq the caller set and keeps the newest 16 answers. Readers remember a seq
// rather than an index, so erasing from the front does not shift their place.
void PageAnswers::add(DictionaryAnswer answer) {
  answer.seq = next_seq++;
  dictionary.push_back(std::move(answer));
  if (dictionary.size() > 16) dictionary.erase(dictionary.begin());
}

std::string normalized_word(std::string_view text) { return api::dictionary_model::collapse_white_space(text); }

std::string word_row_key(std::string_view word) { return user_key("dictionary-word-", word); }

// Works on a copy, so a refused change leaves the caller's list as it was. A list that has not
// loaded counts as empty.
std::expected<std::vector<std::string>, std::string> apply_dictionary_change(
    const std::optional<std::vector<std::string>>& words, const DictionaryChange& change) {
  std::vector<std::string> next = words.value_or(std::vector<std::string>{});
  if (const auto* add = std::get_if<dc::Add>(&change)) {
    next.push_back(add->word);
  } else if (const auto* edit = std::get_if<dc::Edit>(&change)) {
    const auto found = std::find(next.begin(), next.end(), edit->old_word);
    // The old word may be gone because the list was fetched again. Appending keeps the user's
    // spelling: {"a"} with Edit{"x", "y"} gives {"a", "y"}.
    if (found != next.end()) {
      *found = edit->new_word;
    } else {
      next.push_back(edit->new_word);
    }
  } else {
    std::erase(next, std::get<dc::Remove>(change).word);
  }
  // The whole list is validated, not just the new word, because limits such as the number of
  // entries and the ban on duplicates depend on the other words.
  if (auto valid = api::dictionary_model::validate_dictionary_word(next); !valid) {
    return std::unexpected(valid.error().message());
  }
  return next;
}

DictionaryPage::DictionaryPage(std::shared_ptr<ControllerLink> l) : link(std::move(l)) {
  // Answers given before this page existed are not its own.
  const std::vector<DictionaryAnswer>& answers = link->controller().answers.dictionary;
  // add numbers answers in rising order, so the last one holds the highest seq.
  if (!answers.empty()) seen_answer = answers.back().seq;
  sync();
}

// A plain fetch does not count against a change, since request_change can queue one behind it. A
// queued or unfinished change does, because a second one would be built on a list about to be
// replaced.
bool DictionaryPage::can_change() const {
  const bool change_in_flight = in_flight && in_flight->change;
  return words && !list_stale && !queued && !change_in_flight && link->store().service_identity;
}

// Covers an edit waiting behind a fetch as well as one already sent. In both cases the editor has
// to stay open, as its text is still needed.
bool DictionaryPage::saving_edit() const {
  if (queued && std::holds_alternative<cs::Editor>(*queued)) return true;
  return in_flight && in_flight->change && std::holds_alternative<dc::Edit>(*in_flight->change);
}

// Normalised text is compared, so extra spaces alone are not an unsaved change. A stale editor is
// dirty whatever its text, because its old word has left the list.
bool DictionaryPage::editor_dirty() const {
  if (!editing) return false;
  return editing_stale || normalized_word(edit_edit.text) != *editing;
}

bool DictionaryPage::unsaved_text() const { return !normalized_word(add_edit.text).empty() || editor_dirty(); }

// With the scope unchanged, the same link does nothing and a first link is just adopted. A new
// scope, or a link that was lost or replaced, falls through to the full reset.
bool DictionaryPage::sync() {
  const StoreFacts& store = link->store();
  const std::optional<std::string>& now_link = store.service_identity;
  if (store.scope == scope) {
    if (service_key && now_link && *service_key == *now_link) return false;
    if (!service_key && now_link) {
      // A page that never had a link has nothing to lose.
      service_key = now_link;
      return true;
    }
    if (!service_key && !now_link) return false;
  }
  scope = store.scope;
  service_key = now_link;
  ++generation;
  words.reset();
  load_error.reset();
  editing.reset();
  editing_stale = false;
  confirm_remove.reset();
  selected.reset();
  hovered.reset();
  in_flight.reset();
  change_error.reset();
  queued.reset();
  pending_navigation.reset();
  refresh_at.reset();
  list_stale = false;
  set_buffer(add_edit, "");
  set_buffer(edit_edit, "");
  return true;
}

// Showing the page clears the refresh time, so it fetches at once even if the last fetch was
// seconds ago. Hiding it drops the confirmation and the hover, and refresh_if_due then returns
// because active is false.
void DictionaryPage::set_active(bool shown) {
  if (active == shown) return;
  active = shown;
  if (shown) {
    refresh_at.reset();
  } else {
    confirm_remove.reset();
    hovered.reset();
  }
  sync();
  refresh_if_due();
}

// No refresh_at means due now. submit returns an error text or nothing, so an empty result is what
// counts as started.
bool DictionaryPage::refresh_if_due() {
  if (!active || in_flight) return false;
  if (refresh_at && *refresh_at > MonoClock::now()) return false;
  // Without a link this only reports it; the views show the page's own state for that.
  return !submit(std::nullopt, "");
}

// sync must come first: it may clear words and raise generation, and both go into the request. The
// change is applied again even if request_change has just checked it, so that the list sent is
// built from the words as they stand after sync.
std::optional<std::string> DictionaryPage::submit(std::optional<DictionaryChange> change, std::string raw) {
  sync();
  const StoreFacts& store = link->store();
  if (!store.service_identity) return std::string(kNoDictionaryService);
  std::optional<std::vector<std::string>> next;
  if (change) {
    auto applied = apply_dictionary_change(words, *change);
    if (!applied) return applied.error();
    next = std::move(*applied);
  }
  in_flight = DictionaryRequest{.raw = std::move(raw), .change = std::move(change)};
  link->request(request::SyncDictionary{.words = std::move(next), .expected_revision = revision, .generation = generation});
  return std::nullopt;
}

// An error also drops the held navigation, so a later success does not carry the user away from
// the page.
void DictionaryPage::set_error(const ChangeSource& source, std::string text) {
  change_error = FieldError{.place = place_of(source), .text = std::move(text)};
  pending_navigation.reset();
}

void DictionaryPage::request_change(const ChangeSource& source, const DictionaryChange& change, std::string raw) {
  // Validation answers even while a request runs.
  if (auto applied = apply_dictionary_change(words, change); !applied) {
    set_error(source, applied.error());
    return;
  }
  const bool change_in_flight = in_flight && in_flight->change;
  // The same conditions as can_change. The change is ignored without a message, and text typed for
  // it stays in its field.
  if (!words || list_stale || queued || change_in_flight || !link->store().service_identity) return;
  if (!in_flight) {
    if (std::optional<std::string> refused = submit(change, std::move(raw))) {
      set_error(source, std::move(*refused));
      return;
    }
    change_error.reset();
    // The confirmation closes only once the removal has been sent; a refused one leaves it open.
    if (std::holds_alternative<dc::Remove>(change)) confirm_remove.reset();
    return;
  }
  // A fetch runs: the change is rebuilt from its source when it ends.
  queued = source;
  change_error.reset();
}

bool DictionaryPage::take_results() {
  bool changed = false;
  for (const DictionaryAnswer& a : link->controller().answers.dictionary) {
    if (a.seq <= seen_answer) continue;
    // Advances for answers to older generations too, so each answer is looked at once.
    seen_answer = a.seq;
    // Worked out before finish_request, which clears in_flight.
    const bool mine = a.generation == generation && in_flight;
    finish_request(a.generation, DictionaryResult{.revision = a.revision, .words = a.words, .error = a.error,
                                                  .conflict = a.conflict});
    changed |= mine;
  }
  return changed;
}

void DictionaryPage::finish_request(std::uint64_t for_generation, const DictionaryResult& result) {
  sync();
  if (for_generation != generation || !in_flight) return;
  // Moved out and cleared before the result is handled, because both finish methods can start the
  // next request. That one needs in_flight empty, and its own entry must not be wiped afterwards.
  const DictionaryRequest done = std::move(*in_flight);
  in_flight.reset();
  posted.redraw = true;
  if (!done.change) {
    finish_fetch(result);
  } else {
    finish_save(done, result);
  }
}

void DictionaryPage::finish_fetch(const DictionaryResult& result) {
  // Set for a failure as well, so a failing service is asked again after the interval and not at
  // every refresh check.
  refresh_at = MonoClock::now() + kRefreshAfter;
  // Emptied before the replay, because request_change returns early while queued is set.
  const std::optional<ChangeSource> source = std::exchange(queued, std::nullopt);
  // A failed fetch keeps the old words and leaves list_stale alone, so after a failed save changes
  // stay blocked until a fetch succeeds.
  if (result.error) {
    load_error = result.error;
    if (source) set_error(*source, *result.error);
    return;
  }
  words = result.words;
  revision = result.revision;
  load_error.reset();
  list_stale = false;
  const bool went_stale = reconcile();
  if (!source) return;
  // The editor has just lost its word, so the queued change is not sent; the user decides what to
  // do with the text.
  if (went_stale) {
    pending_navigation.reset();
    return;
  }
  replay(*source);
}

// Goes through the same entry points as the user, so the fields are read as they are now and the
// change is applied to the new list. "beta" queued over {"alpha"} goes out as {"alpha", "omega",
// "beta"} if the fetch brought "omega".
void DictionaryPage::replay(const ChangeSource& source) {
  if (std::holds_alternative<cs::AddInput>(source)) {
    submit_add();
  } else if (std::holds_alternative<cs::Editor>(source)) {
    save_edit();
  } else {
    const std::string& w = std::get<cs::Remove>(source).word;
    request_change(cs::Remove{w}, dc::Remove{w}, "");
  }
}

void DictionaryPage::finish_save(const DictionaryRequest& done, const DictionaryResult& result) {
  if (result.error) {
    // The place of the error follows from the kind of change alone, so the Remove source can go
    // without its word.
    set_error(std::holds_alternative<dc::Add>(*done.change)    ? ChangeSource(cs::AddInput{})
              : std::holds_alternative<dc::Edit>(*done.change) ? ChangeSource(cs::Editor{})
                                                                : ChangeSource(cs::Remove{}),
              result.conflict ? std::string(kDictionaryConflict) : *result.error);
    // The words stay as they were until the account's list has been read again.
    list_stale = true;
    // Makes the list due now. in_flight is already empty here, so a shown page fetches at once.
    refresh_at.reset();
    sync();
    refresh_if_due();
    return;
  }
  // Taken before words is replaced, since a removal needs the word's former position.
  const std::vector<std::string> old = words.value_or(std::vector<std::string>{});
  words = result.words;
  revision = result.revision;
  load_error.reset();
  list_stale = false;
  refresh_at = MonoClock::now() + kRefreshAfter;
  if (const auto* add = std::get_if<dc::Add>(&*done.change)) {
    // Cleared only if the field still holds the text that was sent; anything typed since then is
    // kept.
    if (add_edit.text == done.raw) set_buffer(add_edit, "");
    selected = add->word;
  } else if (const auto* rm = std::get_if<dc::Remove>(&*done.change)) {
    const auto found = std::find(old.begin(), old.end(), rm->word);
    selected.reset();
    if (found != old.end() && !words->empty()) {
      // Selects the word that moved into the gap, or the new last one. Removing "c" (index 2) from
      // a to e selects "d"; removing it from a, b, c gives min(2, 1) and selects "b".
      const auto i = static_cast<std::size_t>(found - old.begin());
      selected = (*words)[std::min(i, words->size() - 1)];
    }
  } else {
    const auto& edit = std::get<dc::Edit>(*done.change);
    if (editing == edit.old_word) {
      if (edit_edit.text != done.raw) {
        // Typed on while saving: the editor stays open on the saved spelling.
        editing = edit.new_word;
        editing_stale = false;
      } else {
        if (edit_edit.focused) {
          list_active = true;
          posted.clear_focus = true;
        }
        close_editor();
      }
      selected = edit.new_word;
    }
  }
  // The list received decides, not the list sent: a selection it does not contain is dropped
  // before the row is revealed.
  reconcile();
  reveal_current();
  if (normalized_word(add_edit.text).empty() && !editor_dirty() && pending_navigation) hand_over_navigation();
}

// An editor whose word has left the list closes if its text is unchanged or already listed, and
// turns stale otherwise. If "Beta" became "BETA", the text "Beta" closes the editor while "Betta"
// is kept.
bool DictionaryPage::reconcile() {
  if (confirm_remove && !in_list(words, *confirm_remove)) confirm_remove.reset();
  if (selected && !in_list(words, *selected)) selected.reset();
  if (hovered && !in_list(words, *hovered)) hovered.reset();
  if (editing && !editing_stale && !in_list(words, *editing)) {
    const std::string n = normalized_word(edit_edit.text);
    if (n != *editing && !in_list(words, n)) {
      // The user's spelling is kept and can still be saved as an addition.
      editing_stale = true;
      return true;
    }
    close_editor();
  }
  return false;
}

// The listed words keep their order. The word being added goes before the first one that sorts
// after it without regard to case, so "beta2" lands between "Beta" and "gamma".
std::vector<WordListRow> DictionaryPage::rows() const {
  std::vector<WordListRow> out;
  if (words) {
    for (const std::string& w : *words) out.emplace_back(word_row::Word{w});
  }
  if (in_flight && in_flight->change) {
    if (const auto* add = std::get_if<dc::Add>(&*in_flight->change)) {
      const std::string key = api::snippet_model::to_lower(add->word);
      auto at = std::find_if(out.begin(), out.end(), [&](const WordListRow& r) {
        const auto* w = std::get_if<word_row::Word>(&r);
        return w && api::snippet_model::to_lower(w->text) > key;
      });
      out.insert(at, word_row::Adding{add->word});
    }
  }
  // Inserted last, so it stays on top even when the word being added went to the front.
  if (editing && editing_stale) out.insert(out.begin(), word_row::StaleEdit{});
  return out;
}

void DictionaryPage::submit_add() {
  const std::string n = normalized_word(add_edit.text);
  if (n.empty()) return;
  // The text as typed goes along because finish_save compares it with the field to see whether the
  // user typed on.
  request_change(cs::AddInput{}, dc::Add{n}, add_edit.text);
}

void DictionaryPage::save_edit() {
  if (!editing) return;
  const std::string n = normalized_word(edit_edit.text);
  // A stale editor is sent even with its text unchanged: the old word is not in the list, so the
  // edit becomes an addition.
  if (n != *editing || editing_stale) {
    request_change(cs::Editor{}, dc::Edit{*editing, n}, edit_edit.text);
    return;
  }
  // Nothing needs saving.
  cancel_edit();
  if (normalized_word(add_edit.text).empty() && pending_navigation) navigate(*pending_navigation);
}

void DictionaryPage::remove(const std::string& word) { request_change(cs::Remove{word}, dc::Remove{word}, ""); }

void DictionaryPage::begin_edit(const std::string& word) {
  if (!words) return;
  // An edit that is queued or being saved still uses this one editor: replay reads its text and
  // finish_save compares it.
  if (queued && std::holds_alternative<cs::Editor>(*queued)) return;
  if (in_flight && in_flight->change && std::holds_alternative<dc::Edit>(*in_flight->change)) return;
  if (editing && (*editing == word || editor_dirty())) {
    // The unsaved editor keeps the keyboard.
    edit_edit.focused = true;
    return;
  }
  confirm_remove.reset();
  edit_edit = kelp::el::EditState::from_text(word);
  editing = word;
  editing_stale = false;
  if (change_error && change_error->place == ErrorPlace::Editor) change_error.reset();
  selected = word;
  list_active = false;
  edit_edit.focused = true;
}

void DictionaryPage::close_editor() {
  editing.reset();
  editing_stale = false;
  // A new state rather than set_buffer, which would carry the focus flag over into the closed
  // field.
  edit_edit = kelp::el::EditState();
  if (change_error && change_error->place == ErrorPlace::Editor) change_error.reset();
}

void DictionaryPage::cancel_edit() {
  if (saving_edit()) return;
  if (editing && in_list(words, *editing)) selected = editing;
  close_editor();
  list_active = true;
  posted.redraw = true;
}

void DictionaryPage::ask_remove(const std::string& word) {
  if (!can_change()) return;
  if (editing == word) return;
  confirm_remove = word;
  selected = word;
  // leave_guard clears the confirmation in turn when it stops for unsaved text, so the newer
  // prompt replaces the older.
  pending_navigation.reset();
  list_active = true;
  posted.redraw = true;
}

void DictionaryPage::cancel_remove() {
  confirm_remove.reset();
  list_active = true;
  posted.clear_focus = true;
  posted.redraw = true;
}

void DictionaryPage::select(const std::string& word) {
  list_active = true;
  posted.redraw = true;
  if (confirm_remove != word) confirm_remove.reset();
  selected = word;
}

// Steps stop at the ends: next on the last word stays there. With no selection found in the list,
// next starts at the first word and previous at the last.
void DictionaryPage::move_selection(int how) {
  if (!words || words->empty()) return;
  const std::size_t last = words->size() - 1;
  std::optional<std::size_t> at;
  if (selected) {
    const auto found = std::find(words->begin(), words->end(), *selected);
    if (found != words->end()) at = static_cast<std::size_t>(found - words->begin());
  }
  // how: -1 previous, 1 next, -2 first, 2 last.
  std::size_t to = 0;
  if (how == -1) to = at ? (*at > 0 ? *at - 1 : 0) : last;
  if (how == 1) to = at ? std::min(*at + 1, last) : 0;
  if (how == 2) to = last;
  selected = (*words)[to];
  confirm_remove.reset();
  list_active = true;
  reveal_current();
}

void DictionaryPage::select_previous() { move_selection(-1); }
void DictionaryPage::select_next() { move_selection(1); }
void DictionaryPage::select_first() { move_selection(-2); }
void DictionaryPage::select_last() { move_selection(2); }

// An open editor takes precedence over the selection. Nothing is posted for a word without a row
// of its own, such as one still being added.
void DictionaryPage::reveal_current() {
  std::string key;
  const std::vector<WordListRow> shown = rows();
  auto has_word = [&](const std::string& w) {
    return std::find(shown.begin(), shown.end(), WordListRow(word_row::Word{w})) != shown.end();
  };
  if (editing && editing_stale) {
    key = "dictionary-stale-row";
  } else if (editing) {
    if (!has_word(*editing)) return;
    key = word_row_key(*editing);
  } else if (selected) {
    if (!has_word(*selected)) return;
    key = word_row_key(*selected);
  } else {
    return;
  }
  posted.reveals.push_back(std::move(key));
}

void DictionaryPage::navigate(const NavTarget& target) {
  pending_navigation.reset();
  posted.navigate.push_back(target);
}

void DictionaryPage::hand_over_navigation() {
  if (!pending_navigation) return;
  // navigate clears pending_navigation before it uses its argument, so it is given a copy.
  const NavTarget target = *pending_navigation;
  navigate(target);
}

// During a save the target is only held. Unsaved text also brings the Spellings tab forward so the
// user sees what is holding the move. A later call replaces the held target.
bool DictionaryPage::leave_guard(const NavTarget& target) {
  if (queued || (in_flight && in_flight->change)) {
    // Saving: the navigation happens when the save ends without unsaved text.
    pending_navigation = target;
    return false;
  }
  if (!unsaved_text()) {
    confirm_remove.reset();
    if (editing) close_editor();
    return true;
  }
  tab = WordsTab::Spellings;
  pending_navigation = target;
  confirm_remove.reset();
  return false;
}

void DictionaryPage::discard() {
  if (queued || (in_flight && in_flight->change)) return;
  set_buffer(add_edit, "");
  close_editor();
  change_error.reset();
  confirm_remove.reset();
  hand_over_navigation();
}

// Saves one field at a time, the editor first. If the add input also holds text, the move stays
// held after the first save and a second call sends that text.
void DictionaryPage::guard_save() {
  if (editor_dirty()) {
    save_edit();
  } else if (!normalized_word(add_edit.text).empty()) {
    submit_add();
  } else {
    hand_over_navigation();
  }
}

void DictionaryPage::retry() {
  refresh_at.reset();
  sync();
  if (active && !in_flight && !refresh_at) submit(std::nullopt, "");
}

// Ignored while the editor is open. The word is not checked here: reveal_current posts nothing for
// an unlisted one, and the next reconcile deselects it.
void DictionaryPage::jump_to(const std::string& word) {
  if (editing) return;
  tab = WordsTab::Spellings;
  confirm_remove.reset();
  selected = word;
  list_active = true;
  reveal_current();
}

}  // namespace talvo::main_window
