/*
 * Tests the LocalStore's local records: loading, the dictation history, settings, account scopes
 * and the writes to the history file. Changes take effect in memory at once and are written in the
 * background, so tests count writes with persist_seq() and call settle_writes() before they look
 * at the file or the notice. A store that is still loading queues dictations but drops setting
 * changes. One whose file could not be read keeps working in memory and never writes.
 */
#include "history/local_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"
#include "history/storage_thread.h"
#include "history/testing/scripted_service.h"

namespace talvo::history {
namespace {

namespace fs = std::filesystem;
using testing::poll_until;
using testing::ScriptedService;

const std::string kScopeA(64, 'a');
const std::string kScopeB(64, 'b');

class LocalStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "history.json";
  }
  void TearDown() override {
  }
  // The file byte for byte, or an empty string when it can't be opened.
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A loaded store whose writes have all reached the file.
  LocalStore loaded_store() {
    LocalStore store = LocalStore::start_at(path_);
    store.settle();
    // Holds without a file too: a missing one counts as a fresh installation, not as a failed
    // load.
    EXPECT_TRUE(store.loaded());
    return store;
  }
  static void settle_writes(LocalStore& store) {
    // The order matters: flush() waits until the writes are done, then poll() takes in their
    // results, which set or clear the notice.
    store.flush();
    store.poll();
  }

  base::testing::TempDir temp_{"store"};
  const std::filesystem::path dir_ = temp_.path();
  fs::path path_;
};

FinishedDictation dictation(std::string id, std::int64_t at, std::string text = "Hello there") {
  return FinishedDictation{std::move(id), at, 1200, std::move(text), 2, std::nullopt, {}};
}

TEST_F(LocalStoreTest, DictationsDuringLoadingWaitAndAreWrittenOnce) {
  LocalStore store = LocalStore::start_at(path_);
  store.set_scope(kScopeA);
  store.add_entry(dictation("one", 10));
  store.add_entry(dictation("two", 20));
  // The scope is set, so both dictations will be recorded, but they stay out of saved() until the
  // file has been loaded.
  EXPECT_TRUE(store.saved().entries.empty());
  store.settle();
  ASSERT_TRUE(store.loaded());
  ASSERT_EQ(store.saved().entries.size(), 2u);
  // Entries are kept newest first: time 20 comes before time 10.
  EXPECT_EQ(store.saved().entries[0].id, "two");
  EXPECT_EQ(store.persist_seq(), 1u) << "one write for the queued entries";
  settle_writes(store);
  EXPECT_FALSE(store.notice());
  EXPECT_EQ(load_history(path_)->entries, store.saved().entries);
}

TEST_F(LocalStoreTest, DictationsThatAreNotRecorded) {
  struct Case {
    std::string name;
    bool signed_in;
    bool save_history;
    std::string text;
  };
  // Each case breaks just one condition for recording. The last text includes a no-break space and
  // an em space, so white space is not limited to ASCII.
  const Case cases[] = {
      {"signed out", false, true, "words"},
      {"history off", true, false, "words"},
      {"only white space", true, true, " \t\u00a0\u2003\n"},
  };
  for (const Case& c : cases) {
    LocalStore store = loaded_store();
    if (c.signed_in) store.set_scope(kScopeA);
    store.update_settings([&](Saved& saved) { saved.save_history = c.save_history; });
    // Read after update_settings, which may cause a write of its own.
    const std::uint64_t before = store.persist_seq();
    store.add_entry(dictation("id", 5, c.text));
    EXPECT_TRUE(store.saved().entries.empty()) << c.name;
    EXPECT_EQ(store.persist_seq(), before) << c.name << ": nothing written";
  }
}

TEST(InsertEntry, KeepsTimeOrderAndAThousandPerScope) {
  Saved saved = Saved::new_installation();
  auto entry = [](std::string id, std::int64_t at, const std::string& scope) {
    return HistoryEntry{std::move(id), at, 1, "text", scope, std::nullopt, std::nullopt, {}, false};
  };
  // Older than every entry of the other scope, so it would be the first to go if the limit counted
  // all scopes together.
  ASSERT_TRUE(insert_entry(saved, entry("b-old", 1, kScopeB)));
  // Times run from 100 for a0 to 1099 for a999, which fills the scope exactly to its limit.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(insert_entry(saved, entry("a" + std::to_string(i), 100 + i, kScopeA)));
  EXPECT_FALSE(insert_entry(saved, entry("a5", 5000, kScopeA))) << "same id and scope";
  EXPECT_TRUE(insert_entry(saved, entry("a5", 5000, kScopeB))) << "same id, other scope";
  // Entry number 1,001 of the scope: it goes in, and a0 with time 100 is dropped in exchange.
  ASSERT_TRUE(insert_entry(saved, entry("late", 150, kScopeA)));
  std::size_t in_a = 0;
  for (const auto& e : saved.entries) in_a += e.scope == kScopeA;
  EXPECT_EQ(in_a, 1000u);
  // 1,000 entries in scope A, plus b-old and the second a5 in scope B.
  EXPECT_EQ(saved.entries.size(), 1002u);
  auto position = [&](const std::string& id) {
    // Finds the first entry with this id in any scope. That is enough for the ids looked up here,
    // which occur once at most; a5 occurs twice.
    auto it = std::find_if(saved.entries.begin(), saved.entries.end(), [&](const auto& e) { return e.id == id; });
    return it == saved.entries.end() ? -1 : static_cast<int>(it - saved.entries.begin());
  };
  EXPECT_EQ(position("a0"), -1) << "the scope's oldest went";
  EXPECT_NE(position("b-old"), -1) << "other scopes are not counted";
  EXPECT_EQ(saved.entries[0].id, "a5");
  // a51 has time 151 and a50 has 150, the same as the new entry. Being right behind a51 means that
  // an entry goes in front of older ones with an equal time.
  EXPECT_EQ(saved.entries[position("late") - 1].timestamp_ms, 151) << "placed by its time, not at the front";
}

TEST_F(LocalStoreTest, OutputChangesMarkKeysForTheirScope) {
  LocalStore store = loaded_store();
  store.set_scope(kScopeA);
  const std::uint64_t first = store.persist_seq();
  // Setting the current value again must neither write nor mark a key as unsynced.
  store.set_output(store.output());
  EXPECT_EQ(store.persist_seq(), first) << "the same value writes nothing";

  OutputSettings changed = store.output();
  changed.formatting = false;
  store.set_output(changed);
  // Only the key whose value changed is marked, together with the scope it has to be sent for.
  EXPECT_EQ(store.saved().output_unsynced, std::vector<std::string>{"formatting"});
  EXPECT_EQ(store.saved().output_unsynced_scope, kScopeA);
  EXPECT_EQ(store.saved().output, changed);

  store.set_scope(kScopeB);
  // The value formatting = false stays in force on this device, but its mark belonged to scope A
  // and is replaced when scope B makes its first change.
  changed.smart_spacing = false;
  store.set_output(changed);
  EXPECT_EQ(store.saved().output_unsynced, std::vector<std::string>{"smart_spacing"})
      << "keys of another account are never pushed here";
  EXPECT_EQ(store.saved().output_unsynced_scope, kScopeB);
  settle_writes(store);
  EXPECT_EQ(load_history(path_)->output, changed);
}

TEST_F(LocalStoreTest, LoadingRefusesSettingChanges) {
  LocalStore store = LocalStore::start_at(path_);
  // Unlike dictations, these changes are not queued: after loading, the defaults still hold and
  // nothing has been written.
  store.set_shortcut(shortcut::Shortcut{true, true, false, false, "k"});
  store.set_microphone(audio::InputDevice{"hw:1", "USB"});
  OutputSettings changed;
  changed.numbers = NumbersMode::digits;
  store.set_output(changed);
  store.settle();
  EXPECT_EQ(store.shortcut(), shortcut::Shortcut::default_shortcut());
  EXPECT_FALSE(store.microphone());
  EXPECT_EQ(store.output(), OutputSettings{});
  EXPECT_EQ(store.persist_seq(), 0u);

  store.set_microphone(audio::InputDevice{"hw:1", "USB"});
  store.set_microphone(audio::InputDevice{"hw:1", "USB"});
  EXPECT_EQ(store.persist_seq(), 1u) << "an equal microphone writes nothing";
  EXPECT_EQ(store.saved().microphone, store.microphone());
}

// Three calls, two words, two writes: "HELLO" becomes the "hello" already in the list.
// Lower-casing goes beyond ASCII, as "É" becomes "é".
TEST_F(LocalStoreTest, DismissedCorrectionsAreLowerCasedOnce) {
  LocalStore store = loaded_store();
  store.dismiss_correction("Hello");
  store.dismiss_correction("HELLO");
  store.dismiss_correction("ÉCOLE");
  EXPECT_EQ(store.saved().dismissed_corrections, (std::vector<std::string>{"hello", "école"}));
  EXPECT_EQ(store.persist_seq(), 2u);
}

// Statistics, snippets and settings sync belong to one connection of one account. A change of
// scope ends them and raises the generation, so that late answers can be told apart.
TEST_F(LocalStoreTest, ScopeChangesDropTheAccountsExchanges) {
  LocalStore store = loaded_store();
  auto service = std::make_shared<ScriptedService>();
  store.set_scope(kScopeA);
  store.set_account_service(service, "user_1");
  ASSERT_TRUE(store.account_service());
  EXPECT_TRUE(store.stats() && store.snippets_sync() && store.settings_sync().due);
  const std::uint64_t revision = store.revision();
  const std::uint64_t generations[] = {store.stats_generation(), store.account_generation()};
  store.set_scope(kScopeA);
  EXPECT_EQ(store.revision(), revision) << "the same scope changes nothing";
  EXPECT_EQ(store.stats_generation(), generations[0]);
  EXPECT_EQ(store.account_generation(), generations[1]);
  EXPECT_TRUE(store.account_service());

  // Returning to scope A counts as a change like any other.
  for (const auto& scope : {kScopeB, kScopeA}) {
    const std::uint64_t before = store.account_generation();
    store.set_scope(scope);
    EXPECT_EQ(store.account_generation(), before + 1);
    EXPECT_FALSE(store.account_service());
    EXPECT_FALSE(store.stats());
    EXPECT_FALSE(store.snippets_sync());
    EXPECT_FALSE(store.settings_sync().due);
    // Connected again so that the next change of scope has something to drop.
    store.set_account_service(service, "user_1");
    EXPECT_TRUE(store.account_service());
  }
  store.set_scope(std::nullopt);
  store.set_account_service(service, "user_1");
  EXPECT_FALSE(store.account_service()) << "no service while signed out";
}

TEST_F(LocalStoreTest, OnlyTheNewestWriteSetsTheNotice) {
  LocalStore store = loaded_store();
  {
    const base::testing::FileSizeLimit full_disk(0);  // no file can be written, even by root
    store.dismiss_correction("one");
    // Waits for the failing write while the limit is in force, but does not poll, so its result is
    // still unread when the next change is made.
    store.flush();
  }
  store.dismiss_correction("two");
  settle_writes(store);
  EXPECT_FALSE(store.notice()) << "the failure answered an older snapshot";

  {
    const base::testing::FileSizeLimit full_disk(0);
    store.dismiss_correction("three");
    // This time the failure belongs to the newest write and is taken in before anything else
    // changes, so the notice appears.
    settle_writes(store);
  }
  EXPECT_EQ(store.notice(), "Could not save local data. New changes are in memory only.");
  store.dismiss_correction("four");
  settle_writes(store);
  EXPECT_FALSE(store.notice());
  // Nothing is lost to the two failed writes: each write holds the complete state, so the later
  // ones bring "one" and "three" along.
  EXPECT_EQ(load_history(path_)->dismissed_corrections, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(LocalStoreTest, AnUnreadableFileIsKeptForTheWholeRun) {
  // Cut off in the middle of the JSON object, so it can't be parsed.
  const std::string kept = "{\"version\": 1, broken";
  std::ofstream(path_, std::ios::binary) << kept;
  LocalStore store = LocalStore::start_at(path_);
  store.set_scope(kScopeA);
  store.add_entry(dictation("queued", 10));
  store.settle();
  EXPECT_FALSE(store.loading());
  // Neither loading nor loaded: a third state, in which changes are accepted in memory but not
  // written.
  EXPECT_FALSE(store.loaded());
  EXPECT_EQ(store.notice(), "Saved history is unreadable. The file was kept. Changes are in memory only.");
  EXPECT_EQ(store.setup().status, SetupStatus::complete) << "onboarding does not start over";
  EXPECT_EQ(store.saved().entries.size(), 1u) << "the queued dictation is kept in memory";
  store.add_entry(dictation("later", 20));
  store.set_shortcut(shortcut::Shortcut{true, true, false, false, "k"});
  store.dismiss_correction("x");
  EXPECT_EQ(store.saved().entries.size(), 2u);
  // Gives any write the time to reach the file, so that the comparison with the old contents below
  // would notice it.
  store.flush();
  EXPECT_EQ(store.persist_seq(), 0u);
  EXPECT_EQ(contents(), kept);
}

// The flag is set by id within the current scope. Repeating the same value writes nothing, so the
// two calls add one write.
TEST_F(LocalStoreTest, ReportedFlagOfTheCurrentScope) {
  LocalStore store = loaded_store();
  store.set_scope(kScopeA);
  store.add_entry(dictation("d1", 10));
  const std::uint64_t after_add = store.persist_seq();
  store.set_reported("d1", true);
  store.set_reported("d1", true);
  EXPECT_TRUE(store.saved().entries[0].reported);
  EXPECT_EQ(store.persist_seq(), after_add + 1);
  store.set_scope(kScopeB);
  store.set_reported("d1", false);
  EXPECT_TRUE(store.saved().entries[0].reported) << "an entry of another account is not touched";
}

}  // namespace
}  // namespace talvo::history
