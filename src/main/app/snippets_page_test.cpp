// The Snippets page in the main window's runtime over the local store, which
// syncs its snippets with the stand-in service through the real client:
// presses on the page's own elements create, edit, save and delete a
// snippet, unsaved edits hold a move to another row, and the palette's
// snippet result opens its snippet. A long list builds only the rows near
// what it shows, and the list's keys and the unsaved-changes prompt reach the
// rows it has not built.
#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/local_store.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main/controller/window_facts.h"
#include "main/testing/commit_now.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using main_window::MainWindow;
using main_window::SnippetSelection;
namespace sel = main_window::snippet_selection;

const std::string kScope(64, 'd');

// Polls the store until `done` holds; a hang is the test runner's to report.
template <class Done>
void poll_until(history::LocalStore& store, Done done) {
  for (;;) {
    store.poll();
    if (done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The controller's side of the link, over the store itself: what the store
// holds is copied at each refresh, and the page's snippet changes go to it
// as the controller hands them over.
class StoreLink final : public main_window::ControllerLink {
 public:
  explicit StoreLink(history::LocalStore& store) : store_(store) {
    facts.auth = main_window::Auth::SignedIn;
    facts.client_ready = true;
    refresh();
  }
  void refresh() { records_ = controller::store_facts(store_); }
  const main_window::ControllerFacts& controller() const override { return facts; }
  const main_window::StoreFacts& store() const override { return records_; }
  void ask(main_window::Ask, std::uint8_t) override {}
  void request(main_window::PageRequest what) override {
    controller::start_snippet_change(store_, facts.answers, what);
    refresh();
  }
  std::expected<void, std::string> copy_text(std::string_view) override { return {}; }

  main_window::ControllerFacts facts;

 private:
  history::LocalStore& store_;
  main_window::StoreFacts records_;
};

class SnippetsPageOverStore : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    store_.emplace(history::LocalStore::start_at(auth::testing::fresh_folder("snippets-page") / "history.json"));
    store_->set_scope(kScope);
    store_->settle();
  }
  void TearDown() override {
    rt_.reset();
    if (store_) store_->flush();
    store_.reset();
  }
  // Connects the account and opens the window on the Snippets page once the
  // store fetched the service's snippets.
  void open_page() {
    store_->set_account_service(api_, std::string(auth::testing::kSubject));
    poll_until(*store_, [&] { return store_->snippets_sync() && store_->snippets_sync()->loaded; });
    link_ = std::make_shared<StoreLink>(*store_);
    MainWindow w(link_);
    w.page = main_window::kPageSnippets;
    rt_ = main_window_runtime(std::move(w), false, main_window::kMainWidth, main_window::kMainHeight, 1);
    frame();
  }
  void frame() {
    link_->refresh();
    at_ += 0.05;
    rt_->frame(at_, at_);
  }
  // A commit after the test changed the state itself (as typing would).
  void commit() {
    link_->refresh();
    testing::commit_now(*rt_);
  }
  main_window::SnippetsPage& page() { return rt_->state_ref().as<MainWindow>().snippets; }
  const kelp::commit::FlatNode* node(const std::string& key) const {
    for (const auto& n : rt_->nodes) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  void press(const std::string& key) {
    const kelp::commit::FlatNode* n = node(key);
    ASSERT_NE(n, nullptr) << "no element " << key;
    rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, n->key_path));
    frame();
  }
  void key(kelp::el::KeyEvent k) {
    kelp::input::push_window_event(*rt_, std::move(k));
    frame();
  }
  // Whether the element `key` was painted whole inside the list's viewport.
  bool shown_in_list(const std::string& key) const {
    const std::vector<kelp::runtime::ElementSnapshot> drawn = kelp::links::tooling_elements(*rt_);
    const auto find = [&](const std::string& k) -> const kelp::runtime::ElementSnapshot* {
      for (const auto& e : drawn) {
        if (e.key == k) return &e;
      }
      return nullptr;
    };
    const kelp::runtime::ElementSnapshot* row = find(key);
    const kelp::runtime::ElementSnapshot* list = find("snippet-list");
    if (!row || !list) return false;
    const kelp::el::Rect& r = row->rect;
    const kelp::el::Rect& v = list->visible_rect;
    return r.height > 0 && r.y >= v.y && r.y + r.height <= v.y + v.height && row->visible_rect.height == r.height;
  }
  std::size_t rows_built() const {
    std::size_t n = 0;
    for (const auto& node : rt_->nodes) n += node.key && node.key->starts_with("snippet-_") ? 1 : 0;
    return n;
  }
  // A text shown inside the element `key`.
  bool shows(const std::string& key, const std::string& text) const {
    const kelp::commit::FlatNode* within = node(key);
    if (!within) return false;
    for (const auto& n : rt_->nodes) {
      if (n.text && n.text->text == text && n.key_path.starts_with(within->key_path)) return true;
    }
    return false;
  }
  // Frames until the change in flight ended.
  void settle_change() {
    poll_until(*store_, [&] {
      frame();
      return !page().change;
    });
    frame();
  }
  const std::vector<api::snippet_model::Snippet>& stored() const { return store_->saved().snippet_cache.at(kScope).snippets; }

  std::optional<history::LocalStore> store_;
  std::shared_ptr<StoreLink> link_;
  std::unique_ptr<kelp::runtime::Runtime> rt_;
  double at_ = 0;
};

TEST_F(SnippetsPageOverStore, ASnippetIsCreatedEditedSavedAndDeletedByThePagesButtons) {
  open_page();
  ASSERT_TRUE(shows("snippets", "No snippets yet"));

  press("snippet-add-empty");
  EXPECT_EQ(page().selection, SnippetSelection(sel::New{}));
  EXPECT_TRUE(page().phrase_edit.focused) << "the new draft's phrase takes the keyboard";
  EXPECT_TRUE(shows("snippet-draft", "No text yet"));
  page().phrase_edit = kelp::el::EditState::from_text("my   address");
  page().text_edit = kelp::el::EditState::from_text("1 Main Street\nSpringfield");
  commit();
  EXPECT_TRUE(shows("snippet-draft", "1 Main Street \xe2\x80\xa6"));
  press("snippet-save");
  ASSERT_TRUE(page().change);
  EXPECT_TRUE(shows("snippet-editor", "Saving\xe2\x80\xa6"));
  settle_change();
  ASSERT_EQ(stored().size(), 1u);
  const std::string id = stored()[0].id;
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{id}));
  EXPECT_EQ(page().phrase_edit.text, "my address") << "the editor takes the stored phrase";
  EXPECT_TRUE(shows("snippet-editor", "Saved"));

  page().text_edit = kelp::el::EditState::from_text("2 Main Street");
  commit();
  EXPECT_TRUE(shows("snippet-editor", "Not saved"));
  press("snippet-save");
  settle_change();
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].text, "2 Main Street");
  EXPECT_FALSE(page().is_dirty());

  // Deleting takes two presses; the confirmation stays up until the store
  // reports the change, reading "Deleting…".
  press("snippet-delete");
  EXPECT_TRUE(page().confirm_delete);
  EXPECT_EQ(stored().size(), 1u);
  press("snippet-delete-confirm");
  ASSERT_TRUE(page().change && page().change->deleting);
  EXPECT_TRUE(page().confirm_delete);
  EXPECT_TRUE(shows("snippet-delete-confirm", "Deleting\xe2\x80\xa6"));
  EXPECT_TRUE(shows("snippet-editor", "Deleting\xe2\x80\xa6"));
  settle_change();
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(page().selection, SnippetSelection(sel::None{}));
  EXPECT_FALSE(page().confirm_delete);
  EXPECT_TRUE(shows("snippets", "No snippets yet"));
}

// Enter in the Text field replaces the selection, whichever way it was made,
// by one line break; a caret inside a character's bytes breaks before it.
TEST_F(SnippetsPageOverStore, EnterInTheTextFieldReplacesTheSelectionByALineBreak) {
  struct Case {
    const char* what;
    std::uint32_t anchor, caret;
    const char* after;
  };
  const std::string text = "1 Main Caf\xc3\xa9";  // the last character takes two bytes
  const Case cases[] = {
      {"a selection made forwards", 2, 6, "1 \n Caf\xc3\xa9"},
      {"a selection made backwards", 6, 2, "1 \n Caf\xc3\xa9"},
      {"a caret inside the last character", 11, 11, "1 Main Caf\n\xc3\xa9"},
      {"a caret at the end", 12, 12, "1 Main Caf\xc3\xa9\n"},
  };
  open_page();
  press("snippet-add-empty");
  ASSERT_EQ(page().selection, SnippetSelection(sel::New{}));
  ASSERT_TRUE(page().phrase_edit.focused);
  key({.key = kelp::el::NamedKey::Tab});
  ASSERT_TRUE(page().text_edit.focused) << "Tab moves the keyboard from the phrase to the text";
  for (const Case& c : cases) {
    kelp::el::EditState typed = kelp::el::EditState::from_text(text);
    typed.anchor = c.anchor;
    typed.caret = c.caret;
    typed.focused = true;
    page().text_edit = std::move(typed);
    commit();
    key({.key = kelp::el::NamedKey::Enter});
    EXPECT_EQ(page().text_edit.text, c.after) << c.what;
    EXPECT_TRUE(page().selection == SnippetSelection(sel::New{})) << c.what << ": Enter keeps the draft open";
  }
  EXPECT_TRUE(shows("snippet-draft", "1 Main Caf\xc3\xa9")) << "a final line break alone is no further line";
}

TEST_F(SnippetsPageOverStore, UnsavedEditsHoldAMoveAndThePaletteOpensASnippet) {
  transcription::testing::stand_in_service().control(
      R"({"state": {"snippets": {"revision": 3, "snippets": [)"
      R"({"id": "5b0c8a3e-2f7d-4c61-9e0a-8d3b1c2f4e5a", "phrase": "sign off", "text": "Best,\nMira"},)"
      R"({"id": "7c1d9b4f-3a8e-4d72-8f1b-9e4c2d3a5f6b", "phrase": "my phone", "text": "555 0100"},)"
      R"({"id": "9e2f0c5a-4b9f-4e83-a02c-0f5d3e4b6a7c", "phrase": "office", "text": "4 Quay Road"}]}}})");
  open_page();
  const std::string first = "5b0c8a3e-2f7d-4c61-9e0a-8d3b1c2f4e5a", second = "7c1d9b4f-3a8e-4d72-8f1b-9e4c2d3a5f6b";
  ASSERT_EQ(page().selection, SnippetSelection(sel::Saved{first})) << "the first snippet opens by itself";
  EXPECT_TRUE(shows(main_window::user_key("snippet-", first), "Best, \xe2\x80\xa6"));

  page().text_edit = kelp::el::EditState::from_text("Best wishes,\nMira");
  commit();
  press(main_window::user_key("snippet-", second));
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{first})) << "the move waits for the edits";
  ASSERT_TRUE(shows("snippet-guard", "This snippet has changes that are not saved."));
  press("guard-discard");
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{second}));
  EXPECT_EQ(page().text_edit.text, "555 0100");
  EXPECT_FALSE(page().pending_navigation);
  EXPECT_EQ(stored()[0].text, "Best,\nMira") << "discarding saved nothing";

  // Deleting the middle snippet opens the one that followed it.
  press("snippet-delete");
  press("snippet-delete-confirm");
  settle_change();
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{"9e2f0c5a-4b9f-4e83-a02c-0f5d3e4b6a7c"}));

  // From another page, the palette's snippet result opens its snippet here.
  rt_->state_ref().as<MainWindow>().show_page(main_window::kPageTranscripts);
  rt_->state_ref().as<MainWindow>().toggle_palette();
  *rt_->state_ref().as<MainWindow>().palette = kelp::el::EditState::from_text("sign off");
  commit();
  press("palette-hit-0");
  EXPECT_EQ(rt_->state_ref().as<MainWindow>().page, main_window::kPageSnippets);
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{first}));
  EXPECT_EQ(rt_->state_ref().as<MainWindow>().last_reveal, main_window::user_key("snippet-", first));
}

// Ids in the form the service gives, numbered.
std::string numbered_id(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
  return id;
}

TEST_F(SnippetsPageOverStore, ALongListBuildsTheRowsInViewAndItsKeysAndPromptReachTheOthers) {
  constexpr int kCount = 400;
  std::string list;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) list += ",";
    list += R"({"id": ")" + numbered_id(i) + R"(", "phrase": "phrase )" + std::to_string(i) + R"(", "text": "text )" +
            std::to_string(i) + R"("})";
  }
  transcription::testing::stand_in_service().control(R"({"state": {"snippets": {"revision": 2, "snippets": [)" + list +
                                                     "]}}}");
  open_page();
  const auto row = [](int i) { return main_window::user_key("snippet-", numbered_id(i)); };
  ASSERT_EQ(page().selection, SnippetSelection(sel::Saved{numbered_id(0)}));
  EXPECT_TRUE(shown_in_list(row(0)));
  EXPECT_GT(rows_built(), 5u);
  EXPECT_LT(rows_built(), 100u) << "only the rows near the visible part are built";

  // The list's keys open rows it had not built, and scroll them into view.
  key({.key = kelp::el::NamedKey::End});
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{numbered_id(kCount - 1)}));
  EXPECT_TRUE(shown_in_list(row(kCount - 1)));
  EXPECT_FALSE(shown_in_list(row(0)));
  EXPECT_LT(rows_built(), 100u);

  // Unsaved edits hold the move to the row above behind the prompt; discarding opens it in view.
  page().text_edit = kelp::el::EditState::from_text("changed");
  commit();
  key({.key = kelp::el::NamedKey::Up});
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{numbered_id(kCount - 1)}));
  ASSERT_TRUE(shows("snippet-guard", "This snippet has changes that are not saved."));
  press("guard-discard");
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{numbered_id(kCount - 2)}));
  EXPECT_EQ(page().text_edit.text, "text " + std::to_string(kCount - 2));
  EXPECT_TRUE(shown_in_list(row(kCount - 2)));

  // Home goes back to the first row, and Enter hands the keyboard to its phrase.
  key({.key = kelp::el::NamedKey::Home});
  EXPECT_EQ(page().selection, SnippetSelection(sel::Saved{numbered_id(0)}));
  EXPECT_TRUE(shown_in_list(row(0)));
  key({.key = kelp::el::NamedKey::Enter});
  frame();
  EXPECT_TRUE(page().phrase_edit.focused);

  // A new draft from the list's end scrolls the list back to its start, where the draft's row is.
  press(row(1));  // a press on a row takes the keyboard back to the list
  EXPECT_FALSE(page().phrase_edit.focused);
  key({.key = kelp::el::NamedKey::End});
  ASSERT_TRUE(shown_in_list(row(kCount - 1)));
  press("snippet-add");
  EXPECT_EQ(page().selection, SnippetSelection(sel::New{}));
  frame();
  EXPECT_TRUE(shown_in_list("snippet-draft"));
  EXPECT_TRUE(shown_in_list(row(0)));
}

}  // namespace
}  // namespace talvo::main
