#pragma once
// The Snippets page's own state: two edit buffers over one snippet of the
// account, the copy of it as last loaded or saved, and at most one change
// handed to the store and not yet seen finish. The snippets themselves live
// in the store's cache; the page reads them through the window's link and
// asks for changes with page requests. What the page wants of the window
// (a row revealed, the list scrolled back, another page shown) waits in
// `posted` until the window hands it to a frame's transaction.

#include <cstddef>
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

namespace snippet_selection {
struct None { bool operator==(const None&) const = default; };
struct New { bool operator==(const New&) const = default; };
struct Saved {
  std::string id;
  bool operator==(const Saved&) const = default;
};
}  // namespace snippet_selection
// What the editor shows: nothing, an unsaved draft, or a stored snippet.
using SnippetSelection = std::variant<snippet_selection::None, snippet_selection::New, snippet_selection::Saved>;

// The one change handed to the store. The store numbers it once it took the
// request; until then only the page's ticket names it.
struct PageSnippetChange {
  std::optional<std::size_t> select_after;  // a deletion: the deleted snippet's list position
  std::string phrase;                       // a save: as sent
  std::string text;
  std::optional<std::uint64_t> change_id;
  std::uint64_t ticket = 0;
  bool deleting = false;
};

// Where a navigation of the page leads: a stored snippet, a new draft, or
// somewhere else in the window.
struct NewSnippet {
  bool operator==(const NewSnippet&) const = default;
};
using SnippetTarget = std::variant<nav::Snippet, NewSnippet, NavTarget>;

// What the page asks of the window; the window takes it into a transaction.
struct SnippetPosts {
  std::vector<std::string> reveals;  // row keys
  bool list_to_start = false;
  std::vector<NavTarget> navigate;
};

enum class SnippetField : std::uint8_t { Phrase, Text };

struct SnippetsPage {
  std::optional<PageSnippetChange> change;
  kelp::el::EditState phrase_edit;
  kelp::el::EditState text_edit;
  std::string saved_phrase;
  std::string saved_text;
  std::optional<std::string> scope;
  std::optional<std::string> message;
  SnippetSelection selection;
  std::optional<SnippetTarget> pending_navigation;
  std::shared_ptr<ControllerLink> link;
  std::uint64_t seen_revision = ~std::uint64_t{0};
  std::uint64_t seen_start = 0;   // the newest start answer taken
  std::uint64_t seen_report = 0;  // the newest store report taken
  std::uint64_t next_ticket = 1;
  // A field that should take the keyboard: the view asks the field to take
  // the focus as it appears, until its focus flag shows it has it.
  std::optional<SnippetField> focus_request;
  bool confirm_delete = false;
  bool list_active = false;
  AccountStage account_status = AccountStage::Starting;
  SnippetPosts posted;

  explicit SnippetsPage(std::shared_ptr<ControllerLink> l);

  // Reconciles the page with the store's copy.
  void sync();
  // Takes the store's answers to the page's changes; true when one applied.
  bool take_results();
  void finish_change(std::uint64_t change_id, const history::SnippetReport& report);
  void request_navigation(const SnippetTarget& target);
  // True: go ahead now; false: the target is held as `pending_navigation`.
  bool leave_guard(const SnippetTarget& target);
  void perform(const SnippetTarget& target);
  void open(const std::string& id);
  void save();
  void discard();
  void delete_current();
  bool is_dirty() const;
  // The editor's test: a draft, or edits not saved.
  bool is_unsaved() const;
  bool can_change() const;
  void set_editor(const std::string& phrase, const std::string& text);
  std::optional<api::snippet_model::Snippet> expected_snapshot() const;
  bool on_key(const kelp::el::KeyEvent& key);
  void select_previous();
  void select_next();
  void select_first();
  void select_last();

 private:
  void clear_editor();
  void list_move(int how);
  bool list_key(const kelp::el::KeyEvent& key);
  void reveal(const std::string& id);
  void change_refused(const std::string& text);
};

// The cached snippets of the store's current scope; none before the first copy.
const std::vector<api::snippet_model::Snippet>* scope_snippets(const StoreFacts& store);
// A snippet of the current scope by id: its phrase and text.
std::optional<api::snippet_model::Snippet> stored_snippet(const StoreFacts& store, std::string_view id);

}  // namespace talvo::main_window
