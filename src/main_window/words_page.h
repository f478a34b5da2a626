#pragma once
// The Words page's state: the account's dictionary as last received from the
// service with its revision, the add input and the inline editor, the remove
// confirmation, the one request whose answer has not arrived, and the
// navigation held back while text is unsaved. Every change goes to the
// service as a whole new list guarded by the revision it was based on; the
// controller runs the request and its answer comes back in the controller's
// facts, tagged with the page's generation so that answers to a page since
// reset (another account or service link) are dropped. What the page wants of
// the window (a row revealed, the keyboard given back, another page shown)
// waits in `posted` until the window hands it to a frame's transaction.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/key.h"
#include "main_window/facts.h"
#include "main_window/nav_target.h"
#include "main_window/window_status.h"

namespace talvo::main_window {

namespace dictionary_change {
struct Add {
  std::string word;
  bool operator==(const Add&) const = default;
};
struct Edit {
  std::string old_word;
  std::string new_word;
  bool operator==(const Edit&) const = default;
};
struct Remove {
  std::string word;
  bool operator==(const Remove&) const = default;
};
}  // namespace dictionary_change
using DictionaryChange = std::variant<dictionary_change::Add, dictionary_change::Edit, dictionary_change::Remove>;

// Where a change came from; it places the change's error and is what a
// change asked for during a fetch replays.
namespace change_source {
struct AddInput {
  bool operator==(const AddInput&) const = default;
};
struct Editor {
  bool operator==(const Editor&) const = default;
};
struct Remove {
  std::string word;
  bool operator==(const Remove&) const = default;
};
}  // namespace change_source
using ChangeSource = std::variant<change_source::AddInput, change_source::Editor, change_source::Remove>;

// Where an error of a change shows: under the add input, under the editor,
// or above the list (a removal).
enum class ErrorPlace : std::uint8_t { AddInput, Editor, Remove };

struct FieldError {
  ErrorPlace place = ErrorPlace::AddInput;
  std::string text;
  bool operator==(const FieldError&) const = default;
};

// The request in flight: the text the change was made from, as it stood
// (empty for removals and fetches), and the change (none: a plain fetch).
struct DictionaryRequest {
  std::string raw;
  std::optional<DictionaryChange> change;
};

// One row of the list as the view shows it.
namespace word_row {
struct Word {
  std::string text;
  bool operator==(const Word&) const = default;
};
struct Adding {
  std::string text;
  bool operator==(const Adding&) const = default;
};
struct StaleEdit {
  bool operator==(const StaleEdit&) const = default;
};
}  // namespace word_row
using WordListRow = std::variant<word_row::Word, word_row::Adding, word_row::StaleEdit>;

enum class WordsTab : std::uint8_t { Spellings = 0, Spoken = 1 };

// What the page asks of the window; the window takes it into a transaction.
struct WordsPosts {
  std::vector<std::string> reveals;  // row keys
  std::vector<NavTarget> navigate;
  bool clear_focus = false;
  bool redraw = false;
};

// The service's answer to one request, as the page takes it.
struct DictionaryResult {
  std::int64_t revision = 0;
  std::vector<std::string> words;
  std::optional<std::string> error;
  bool conflict = false;
};

inline constexpr const char* kDictionaryConflict =
    "Your dictionary changed on another device. Review the latest list, then try again.";
inline constexpr const char* kNoDictionaryService = "Dictionary needs the Talvo account service.";

struct DictionaryPage {
  kelp::el::EditState add_edit;
  kelp::el::EditState edit_edit;
  std::optional<std::string> scope;
  std::optional<std::vector<std::string>> words;
  std::int64_t revision = 0;
  std::optional<std::string> load_error;
  std::optional<std::string> editing;
  bool editing_stale = false;
  std::optional<std::string> confirm_remove;
  std::optional<std::string> selected;
  std::optional<std::string> hovered;
  std::optional<DictionaryRequest> in_flight;  // the request whose answer has not arrived
  std::optional<FieldError> change_error;
  std::optional<std::string> service_key;  // the link the page was filled for; none: no link seen
  std::optional<ChangeSource> queued;
  std::optional<Instant> refresh_at;
  std::optional<NavTarget> pending_navigation;
  std::shared_ptr<ControllerLink> link;
  std::uint64_t generation = 0;
  std::uint64_t seen_answer = 0;  // the newest dictionary answer taken
  WordsTab tab = WordsTab::Spellings;
  bool list_active = false;
  bool list_stale = false;
  bool active = false;
  AccountStage account_status = AccountStage::Starting;
  WordsPosts posted;

  explicit DictionaryPage(std::shared_ptr<ControllerLink> l);

  // Resets the page when the account scope or the service link changed; true when anything changed.
  bool sync();
  void set_active(bool shown);
  // Starts a request; the error's text when it could not start.
  std::optional<std::string> submit(std::optional<DictionaryChange> change, std::string raw);
  // Takes the controller's answers; true when one applied.
  bool take_results();
  void finish_request(std::uint64_t for_generation, const DictionaryResult& result);
  // A fetch when the shown page is due for one; true when one started.
  bool refresh_if_due();
  void request_change(const ChangeSource& source, const DictionaryChange& change, std::string raw);
  void submit_add();
  void save_edit();
  void remove(const std::string& word);
  void begin_edit(const std::string& word);
  void cancel_edit();
  void close_editor();
  bool editor_dirty() const;
  bool unsaved_text() const;
  bool saving_edit() const;
  bool can_change() const;
  void ask_remove(const std::string& word);
  void cancel_remove();
  void select(const std::string& word);
  void select_previous();
  void select_next();
  void select_first();
  void select_last();
  void reveal_current();
  std::vector<WordListRow> rows() const;
  // True when the editor just became stale.
  bool reconcile();
  // True: go ahead now; false: the target is held as `pending_navigation`.
  bool leave_guard(const NavTarget& target);
  void discard();
  void guard_save();
  void navigate(const NavTarget& target);
  void retry();
  bool on_key(const kelp::el::KeyEvent& key);
  // The Escape rules of both text fields.
  bool escape();
  // The palette's jump to a word.
  void jump_to(const std::string& word);

 private:
  void move_selection(int how);
  bool list_key(const kelp::el::KeyEvent& key);
  void set_error(const ChangeSource& source, std::string text);
  void replay(const ChangeSource& source);
  void finish_fetch(const DictionaryResult& result);
  void finish_save(const DictionaryRequest& done, const DictionaryResult& result);
  void hand_over_navigation();
};

// The words after `change`, or the first rule the new list breaks, as a sentence.
std::expected<std::vector<std::string>, std::string> apply_dictionary_change(
    const std::optional<std::vector<std::string>>& words, const DictionaryChange& change);

// `text` split at white space and joined with single spaces.
std::string normalized_word(std::string_view text);

// The element key of a word's row.
std::string word_row_key(std::string_view word);

}  // namespace talvo::main_window
