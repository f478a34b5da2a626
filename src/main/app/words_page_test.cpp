// The Words page in the main window's runtime over the local store, whose
// account-service link reaches the stand-in service through the real client:
// the page loads the account's dictionary when shown, presses and keys on its
// own elements add, edit and remove words, a 201st word and a list changed on
// another device are refused with their sentences, unsaved text holds a move
// to another page, and the Spoken tab's switches reach the store.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/owned_threads.h"
#include "history/local_store.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main/controller/window_facts.h"
#include "main/testing/commit_now.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using main_window::DictionaryPage;
using main_window::MainWindow;
using Words = std::vector<std::string>;

// Parentheses matter: braces would pick the initializer-list constructor and give a string of two
// characters instead of 64.
const std::string kWordsScope(64, 'w');

// The controller's side of the link, over the store itself: dictionary
// requests run on worker threads as the controller runs them, and their
// answers are taken in at the next refresh, as the controller's inbox would.
class DictionaryStoreLink final : public main_window::ControllerLink {
 public:
  // The facts are set and the first refresh is done here, so both controller() and store() have
  // content before a window first reads them.
  explicit DictionaryStoreLink(history::LocalStore& store) : store_(store) {
    facts.auth = main_window::Auth::SignedIn;
    facts.client_ready = true;
    refresh();
  }
  // Takes the waiting answers out under the lock by a swap and hands them on after releasing it,
  // so a worker is held up only briefly. With holding_answers set the inbox is left as it is, but
  // the store's facts are still renewed.
  void refresh() {
    std::vector<main_window::DictionaryAnswer> arrived;
    if (!holding_answers) {
      const std::scoped_lock lock(mutex_);
      arrived.swap(arrived_);
    }
    for (main_window::DictionaryAnswer& a : arrived) facts.answers.add(std::move(a));
    records_ = controller::store_facts(store_);
  }
  const main_window::ControllerFacts& controller() const override { return facts; }
  const main_window::StoreFacts& store() const override { return records_; }
  void ask(main_window::Ask, std::uint8_t) override {}
  // Handles the three kinds of request these tests need; another kind only causes the refresh at
  // the end.
  void request(main_window::PageRequest what) override {
    if (auto* sync = std::get_if<main_window::request::SyncDictionary>(&what)) {
      // The callback may run on a worker thread, so it touches nothing but the inbox, under the
      // mutex. The page sees the answer only when refresh moves it into facts on the test's side.
      controller::start_dictionary_request(store_, workers_, std::move(*sync), [this](main_window::DictionaryAnswer a) {
        const std::scoped_lock lock(mutex_);
        arrived_.push_back(std::move(a));
      });
    } else if (const auto* flip = std::get_if<main_window::request::FlipLearnCorrections>(&what)) {
      // Passes on the value the switch showed when pressed, which lets a second press made against
      // the same drawing be recognised as stale.
      controller::flip_learn_corrections(store_, flip->shown);
    } else if (const auto* output = std::get_if<main_window::request::SetOutput>(&what)) {
      store_.set_output(output->output);
    }
    // Setting changes are written to the store directly, so the records are read again here for
    // the next drawing to show them.
    refresh();
  }
  std::expected<void, std::string> copy_text(std::string_view) override { return {}; }

  main_window::ControllerFacts facts;
  // While set, answers wait in the inbox: the request stays in flight however fast the service is.
  bool holding_answers = false;

 private:
  history::LocalStore& store_;
  main_window::StoreFacts records_;
  std::mutex mutex_;
  std::vector<main_window::DictionaryAnswer> arrived_;
  // Declared last and so destroyed first, while the mutex and the inbox used by the workers'
  // callback still exist.
  base::OwnedThreads workers_{"words-test"};
};

class WordsPageOverService : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A fatal failure in the base SetUp only returns to this point, so it is checked before
    // building on it. store_ then stays empty, which TearDown allows for.
    if (HasFatalFailure()) return;
    store_.emplace(history::LocalStore::start_at(auth::testing::fresh_folder("words-page") / "history.json"));
    store_->set_scope(kWordsScope);
    store_->settle();
  }
  void TearDown() override {
    // The order matters: the runtime's window shares ownership of the link, and the link refers to
    // the store. Dropping the runtime first lets link_.reset() end the link before the store goes.
    rt_.reset();
    link_.reset();
    if (store_) store_->flush();
    store_.reset();
  }
  // The account's dictionary as the service holds it.
  static void service_holds(const Words& words, int revision) {
    // Builds the JSON list by hand: {"Talvo", "Leith"} becomes "Talvo","Leith" with its quotes,
    // and no words give an empty list. Words are not escaped, so they may hold no quote or
    // backslash.
    std::string list;
    for (const std::string& w : words) list += (list.empty() ? "\"" : ",\"") + w + "\"";
    transcription::testing::stand_in_service().control(R"({"state": {"dictionary": {"revision": )" + std::to_string(revision) +
                                                       R"(, "words": [)" + list + "]}}}");
  }
  // Opens the window on the Words page once the page loaded the account's list.
  void open_page() {
    // The account service is set and settled before the link is made, because the link takes its
    // first snapshot of the store in its constructor.
    store_->set_account_service(api_, std::string(auth::testing::kSubject));
    store_->settle();
    link_ = std::make_shared<DictionaryStoreLink>(*store_);
    MainWindow w(link_);
    rt_ = main_window_runtime(std::move(w), false, main_window::kMainWidth, main_window::kMainHeight, 1);
    frame();
    window().show_page(main_window::kPageWords);
    settle_request();
    ASSERT_TRUE(page().words) << page().load_error.value_or("no answer");
  }
  // One turn of the window: answers and store facts come in first, so the frame draws them. Time
  // is the test's own and moves 0.05 s per call, whatever the real clock does.
  void frame() {
    link_->refresh();
    at_ += 0.05;
    rt_->frame(at_, at_);
  }
  // A commit after the test changed the state itself (as typing would).
  void commit() {
    // Leaves at_ alone: the changed state is committed without any time passing for the window.
    link_->refresh();
    testing::commit_now(*rt_);
  }
  MainWindow& window() { return rt_->state_ref().as<MainWindow>(); }
  DictionaryPage& page() { return window().words; }
  // Finds the first element with this key, or null. The pointer leads into the runtime's node
  // list, so look the element up again after a frame or commit.
  const kelp::commit::FlatNode* node(const std::string& key) const {
    for (const auto& n : rt_->nodes) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  void press(const std::string& key) {
    const kelp::commit::FlatNode* n = node(key);
    ASSERT_NE(n, nullptr) << "no element " << key;
    // The event is aimed at the element's key path, not at a position, so the layout cannot make
    // the press miss. The frame that follows handles it.
    rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, n->key_path));
    frame();
  }
  void hover(const std::string& key, bool entered) {
    const kelp::commit::FlatNode* n = node(key);
    ASSERT_NE(n, nullptr) << "no element " << key;
    kelp::runtime::InputEvent e(kelp::runtime::EventKind::hover_change, n->key_path);
    // The flag tells entering (1) from leaving (0); both use the same event kind.
    e.flag = entered ? 1 : 0;
    rt_->events.push(std::move(e));
    frame();
  }
  void double_press(const std::string& key) {
    const kelp::commit::FlatNode* n = node(key);
    ASSERT_NE(n, nullptr) << "no element " << key;
    rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::double_press, n->key_path));
    frame();
  }
  // Names no element, unlike press: the key enters as a window event, and the page's own state
  // decides what it acts on.
  void key(kelp::el::KeyEvent k) {
    kelp::input::push_window_event(*rt_, std::move(k));
    frame();
  }
  // A text shown inside the element `key`.
  bool shows(const std::string& key, const std::string& text) const {
    // Compares whole texts, not parts, on the element itself and on those whose key path starts
    // with its path. A missing element also gives false, so expecting false does not prove that
    // the element is there.
    const kelp::commit::FlatNode* within = node(key);
    if (!within) return false;
    for (const auto& n : rt_->nodes) {
      if (n.text && n.text->text == text && n.key_path.starts_with(within->key_path)) return true;
    }
    return false;
  }
  // Frames until the request in flight was answered; a hang is the test runner's to report.
  void settle_request() {
    // Runs at least one frame, as the press before may have started the request only just now.
    // With holding_answers set no answer comes in, so turn it off before calling this.
    for (;;) {
      frame();
      if (!page().in_flight) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more frame, so that the nodes also show what followed from the answer.
    frame();
  }
  void type_into_add(const std::string& text) {
    page().add_edit = kelp::el::EditState::from_text(text);
    commit();
  }
  Words held_by_service() {
    // Asks through the client and not through store_, so the expectations test what the service
    // holds. A failed call gives a list no test expects, which makes the failure readable.
    auto now = api_->sync_dictionary(account_, std::nullopt);
    return now ? now->words : Words{"(unreachable)"};
  }

  // The link refers to this store, so it is declared first; members are destroyed in reverse
  // order.
  std::optional<history::LocalStore> store_;
  std::shared_ptr<DictionaryStoreLink> link_;
  std::unique_ptr<kelp::runtime::Runtime> rt_;
  double at_ = 0;
};

TEST_F(WordsPageOverService, AWordIsAddedEditedAndRemovedByThePagesButtonsAndKeys) {
  service_holds({"Talvo", "Leith"}, 4);
  open_page();
  EXPECT_TRUE(shows("dictionary", "2 words"));
  EXPECT_TRUE(shows(main_window::word_row_key("Leith"), "Leith"));

  // Outer spaces are dropped and inner runs become one, so the row and the service have "Quay
  // Road".
  type_into_add("  Quay   Road ");
  press("dictionary-add");
  ASSERT_TRUE(page().in_flight);
  EXPECT_TRUE(shows(main_window::word_row_key("Quay Road"), "Saving\xe2\x80\xa6"));
  EXPECT_TRUE(shows("dictionary", "Saving \xe2\x80\x9cQuay Road\xe2\x80\x9d to your account\xe2\x80\xa6"));
  settle_request();
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Leith", "Quay Road"}));
  EXPECT_TRUE(page().add_edit.text.empty());
  // The added word becomes the selected one, which the next step relies on to find the Edit button
  // in its row.
  EXPECT_EQ(page().selected, "Quay Road");
  EXPECT_TRUE(shows("dictionary", "3 words"));

  // The selected row shows its actions; Edit opens the editor in its place.
  press(main_window::user_key("dictionary-edit-", "Quay Road"));
  ASSERT_EQ(page().editing, "Quay Road");
  ASSERT_NE(node("dictionary-edit-input"), nullptr);
  page().edit_edit = kelp::el::EditState::from_text("Quay Street");
  commit();
  EXPECT_TRUE(shows(main_window::word_row_key("Quay Road"), "Not saved"));
  press("dictionary-edit-save");
  settle_request();
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Leith", "Quay Street"}));
  EXPECT_FALSE(page().editing);

  // Up, then Delete asks to remove Leith; Enter confirms.
  page().list_active = true;
  key({.key = kelp::el::NamedKey::Up});
  EXPECT_EQ(page().selected, "Leith");
  key({.key = kelp::el::NamedKey::Delete});
  EXPECT_TRUE(shows(main_window::word_row_key("Leith"), "Remove \xe2\x80\x9cLeith\xe2\x80\x9d from your dictionary?"));
  key({.key = kelp::el::NamedKey::Enter});
  EXPECT_TRUE(shows(main_window::word_row_key("Leith"), "Removing\xe2\x80\xa6"));
  settle_request();
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Quay Street"}));
  // Leith was at index 1; after its removal Quay Street moves to index 1 and takes the selection.
  EXPECT_EQ(page().selected, "Quay Street") << "the word now in its place";
}

TEST_F(WordsPageOverService, A201stWordIsRefusedWithItsSentenceAndNothingIsSent) {
  Words full;
  // word0 to word199 fill the list exactly to its limit, so one more word is the first to be
  // refused.
  for (int i = 0; i < 200; ++i) full.push_back("word" + std::to_string(i));
  service_holds(full, 7);
  open_page();
  type_into_add("one more");
  press("dictionary-add");
  // Checked right after the press, without settling: the page itself refuses the word, before a
  // request starts.
  EXPECT_FALSE(page().in_flight);
  EXPECT_TRUE(shows("dictionary", "Your dictionary can have at most 200 words or phrases."));
  EXPECT_EQ(held_by_service().size(), 200u);
}

TEST_F(WordsPageOverService, AListChangedOnAnotherDeviceShowsTheConflictAndTheLatestList) {
  service_holds({"Talvo"}, 1);
  open_page();
  // Changes the service behind the page's back: the page still has revision 1 while the service is
  // at 2, so the save below is based on an old list.
  service_holds({"Talvo", "Mira"}, 2);  // another device
  type_into_add("Leith");
  press("dictionary-add");
  // The refused save marks the list stale and reads it again at once. However
  // long a loaded machine takes to answer: a hang is the test runner's to report.
  while (page().change_error == std::nullopt) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shows("dictionary", main_window::kDictionaryConflict));
  settle_request();
  EXPECT_TRUE(shows("dictionary", main_window::kDictionaryConflict)) << "the sentence stays after the fetch";
  EXPECT_TRUE(shows(main_window::word_row_key("Mira"), "Mira"));
  EXPECT_EQ(page().add_edit.text, "Leith") << "the user's text is kept";
  EXPECT_FALSE(page().list_stale);
  // The refused save left the other device's list as it was.
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Mira"}));
  press("dictionary-add");
  settle_request();
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Mira", "Leith"})) << "trying again saves over the latest list";
}

TEST_F(WordsPageOverService, UnsavedTextHoldsAMoveAndTheGuardsSaveAddsItThenMoves) {
  service_holds({"Talvo"}, 1);
  open_page();
  type_into_add("Leith");
  press("nav-Settings");
  EXPECT_EQ(window().page, main_window::kPageWords);
  ASSERT_TRUE(shows("dictionary", "Your spellings have text that is not saved."));
  // Cancel closes the guard and keeps both the page and the text, so pressing Settings again
  // raises the guard a second time.
  press("dictionary-guard-cancel");
  EXPECT_FALSE(shows("dictionary", "Your spellings have text that is not saved."));
  EXPECT_EQ(page().add_edit.text, "Leith");
  press("nav-Settings");
  press("dictionary-guard-save");
  settle_request();
  EXPECT_EQ(held_by_service(), (Words{"Talvo", "Leith"}));
  EXPECT_EQ(window().page, main_window::kPageSettings);
}

TEST_F(WordsPageOverService, WordsThatSpellTheRestOfAFixedKeyDoNotTakeIt) {
  // The words are chosen to collide: "dictionary-remove-" followed by "cancel" spells the
  // confirmation's own Cancel key, and "dictionary-edit-" followed by "input" spells the editor's
  // field. user_key has to keep the two kinds apart.
  service_holds({"input", "cancel"}, 1);
  open_page();
  press(main_window::word_row_key("input"));
  key({.key = kelp::el::NamedKey::Delete});
  ASSERT_EQ(page().confirm_remove, "input");
  page().hovered = "cancel";  // the pointer over the other row shows its actions
  commit();
  ASSERT_NE(node(main_window::user_key("dictionary-remove-", "cancel")), nullptr);
  int cancels = 0;
  // Counted over the nodes because node() stops at the first match and would hide a second element
  // with the same key.
  for (const auto& n : rt_->nodes) cancels += n.key == "dictionary-remove-cancel";
  EXPECT_EQ(cancels, 1);
  press("dictionary-remove-cancel");
  EXPECT_FALSE(page().confirm_remove) << "the confirmation's Cancel, not the Remove button of the word";
  EXPECT_EQ(held_by_service(), (Words{"input", "cancel"}));
}

TEST_F(WordsPageOverService, ALateLeaveKeepsTheNextRowHoveredAndADoublePressOpensTheEditor) {
  service_holds({"Talvo", "Leith"}, 1);
  open_page();
  const std::string a = main_window::word_row_key("Talvo"), b = main_window::word_row_key("Leith");
  hover(a, true);
  EXPECT_NE(node(main_window::user_key("dictionary-edit-", "Talvo")), nullptr) << "a hovered row shows its actions";
  hover(b, true);
  // The leave of the first row arrives after the enter of the second. It may clear the hover only
  // if that row still has it; otherwise Leith would lose its actions.
  hover(a, false);
  EXPECT_EQ(page().hovered, "Leith");
  EXPECT_NE(node(main_window::user_key("dictionary-edit-", "Leith")), nullptr);
  EXPECT_EQ(node(main_window::user_key("dictionary-edit-", "Talvo")), nullptr);
  double_press(b);
  EXPECT_EQ(page().editing, "Leith");
  EXPECT_NE(node("dictionary-edit-input"), nullptr);
}

TEST_F(WordsPageOverService, ADoublePressWhileASaveRunsLeavesTheEditorClosed) {
  service_holds({"Talvo", "Leith"}, 1);
  open_page();
  type_into_add("Quay");
  // Set before the press, so that the save is surely still in flight at the double press even if
  // the service answers at once.
  link_->holding_answers = true;
  press("dictionary-add");
  ASSERT_TRUE(page().in_flight);
  double_press(main_window::word_row_key("Leith"));
  EXPECT_FALSE(page().editing);
  EXPECT_EQ(node("dictionary-edit-input"), nullptr);
  link_->holding_answers = false;
  settle_request();
  double_press(main_window::word_row_key("Leith"));
  EXPECT_EQ(page().editing, "Leith") << "once the save ended the row opens its editor";
}

// Two presses that reach the switch before the page is drawn again both refer
// to the value it showed: the second one is stale and changes nothing.
TEST_F(WordsPageOverService, TwoPressesOnTheLearnSwitchBeforeItRedrawsChangeItOnce) {
  service_holds({}, 0);
  open_page();
  // Read instead of assumed, so the test holds whichever value the setting starts with.
  const bool learn = store_->learn_corrections();
  const kelp::commit::FlatNode* n = node("learn-corrections");
  ASSERT_NE(n, nullptr);
  // Both events go in before a single frame, so both are handled against the same drawn value;
  // press() would run a frame between them.
  rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, n->key_path));
  rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, n->key_path));
  frame();
  EXPECT_EQ(store_->learn_corrections(), !learn);
  press("learn-corrections");
  EXPECT_EQ(store_->learn_corrections(), learn) << "a press on the redrawn switch flips it back";
}

TEST_F(WordsPageOverService, ThePalettesWordResultSelectsAndRevealsTheWord) {
  service_holds({"Talvo", "Leith", "Portobello"}, 2);
  open_page();
  // Starts from the other tab and another page, so that the result has to change both to pass.
  page().tab = main_window::WordsTab::Spoken;
  window().show_page(main_window::kPageTranscripts);
  window().toggle_palette();
  *window().palette = kelp::el::EditState::from_text("portob");
  // The palette needs this commit to have a first hit to press; "portob" finds Portobello in spite
  // of its case and missing end.
  commit();
  press("palette-hit-0");
  EXPECT_EQ(window().page, main_window::kPageWords);
  EXPECT_EQ(page().tab, main_window::WordsTab::Spellings);
  EXPECT_EQ(page().selected, "Portobello");
  EXPECT_EQ(window().last_reveal, main_window::word_row_key("Portobello"));
}

TEST_F(WordsPageOverService, TheSpokenTabsControlsChangeOneSettingEach) {
  service_holds({}, 0);
  open_page();
  EXPECT_TRUE(shows("dictionary-nothing", "No words yet"));
  EXPECT_TRUE(shows("dictionary", "0 words"));
  window().words.tab = main_window::WordsTab::Spoken;
  commit();
  const history::OutputSettings before = store_->saved().output;
  press("spoken-symbols");
  history::OutputSettings expected = before;
  expected.spoken_symbols = !before.spoken_symbols;
  // Comparing the whole settings against a copy with one field flipped also catches a control that
  // changes a second field.
  EXPECT_EQ(store_->saved().output, expected);
  const bool learn = store_->learn_corrections();
  window().words.tab = main_window::WordsTab::Spellings;
  commit();
  press("learn-corrections");
  EXPECT_EQ(store_->learn_corrections(), !learn);
}

}  // namespace
}  // namespace talvo::main
