/*
 * Tests snippet changes from the first check to the service's answer: prepare_snippets_update and
 * confirm_snippet_change directly, then a LocalStore that talks to a scripted service. A store
 * test queues the service's answers in the order the requests will use them, calls start(), then
 * calls exchange() to let the worker finish. The recorded snippets_calls() show what was sent,
 * while snippet_reports() and the cache show what the store made of the answers. Time comes from
 * the fixture's now_, so it moves only when a test adds to it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "api/dictionary_model/conflicts.h"
#include "base/testing/temp_dir.h"
#include "history/local_store.h"
#include "history/storage_thread.h"
#include "history/testing/scripted_service.h"

namespace talvo::history {
namespace {

using api::snippet_model::Snippet;
using api::snippet_model::SnippetSnapshot;
using testing::poll_until;
using testing::ScriptedService;

const std::string kSnippetScope(64, 'e');
const std::string kId1 = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76331";
const std::string kId2 = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76332";
const std::string kId3 = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76333";
const std::string kId4 = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a76334";

// The fixed part is 24 characters and the padded number 12, so the 37 bytes hold the id and its
// terminating zero. For example, 7 gives an id that ends in 000000000007.
std::string id_of(int i) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", i);
  return text;
}

// An edit or a delete carries the copy the user started from, and is accepted only while the cache
// still holds that copy. A new snippet has no such copy, so its id must not be in the cache yet.
TEST(PrepareSnippetsUpdate, ChecksTheChangeAgainstTheCache) {
  const Snippet hi{kId1, "hi there", "Hello there"};
  const SnippetCache cache{4, {hi}, false};
  Snippet edited = hi;
  edited.text = "Hi!";
  // Same id as the cached snippet but another text: the copy of a user who has not seen the
  // current version.
  Snippet stale = hi;
  stale.text = "Old";
  struct Case {
    std::string name;
    SnippetChange change;
    std::string sentence;  // empty: accepted
  };
  // The last case uses a fresh id, so only its phrase can collide: "Hi There" equals the cached
  // "hi there" when case is ignored.
  const Case cases[] = {
      {"edit", SnippetUpsert{edited, hi}, ""},
      {"delete", SnippetDelete{hi}, ""},
      {"new", SnippetUpsert{Snippet{kId2, "bye", "Goodbye"}, std::nullopt}, ""},
      {"edited elsewhere", SnippetUpsert{edited, stale}, snippet_changed_elsewhere},
      {"new with an existing id", SnippetUpsert{edited, std::nullopt}, snippet_changed_elsewhere},
      {"deleted elsewhere", SnippetDelete{Snippet{kId2, "bye", "Goodbye"}}, snippet_changed_elsewhere},
      {"same phrase in other case", SnippetUpsert{Snippet{kId2, "Hi There", "x"}, std::nullopt},
       "This phrase is already in use. Choose another phrase."},
  };
  for (const Case& c : cases) {
    auto update = prepare_snippets_update(c.change, cache);
    if (c.sentence.empty()) {
      ASSERT_TRUE(update) << c.name << ": " << update.error();
      // The update names the cache's revision, 4, as the one it builds on. An import id belongs to
      // the import of device snippets, so an ordinary change has none.
      EXPECT_EQ(update->expected_revision, 4) << c.name;
      EXPECT_FALSE(update->import_id) << c.name;
    } else {
      ASSERT_FALSE(update) << c.name;
      EXPECT_EQ(update.error(), c.sentence) << c.name;
    }
  }

  // Ids and phrases are all different, from p0 to p999, so the new snippet collides with none of
  // them and is refused as number 1,001.
  SnippetCache full{1, {}, false};
  for (int i = 0; i < 1000; ++i) full.snippets.push_back(Snippet{id_of(i), "p" + std::to_string(i), "t"});
  EXPECT_EQ(prepare_snippets_update(SnippetUpsert{Snippet{kId1, "new", "t"}, std::nullopt}, full).error(),
            "An account can have at most 1,000 snippets.");

  // 32 texts of 65,000 bytes make 2,080,000 bytes, and the new one would bring them to 2,145,000.
  // The refusal is about size, as 33 snippets are far below the limit of 1,000.
  SnippetCache big{1, {}, false};
  for (int i = 0; i < 32; ++i) big.snippets.push_back(Snippet{id_of(i), "p" + std::to_string(i), std::string(65000, 'x')});
  EXPECT_EQ(prepare_snippets_update(SnippetUpsert{Snippet{kId1, "new", std::string(65000, 'y')}, std::nullopt}, big)
                .error(),
            snippets_too_large);
}

// A change is confirmed by what the snapshot contains: a saved snippet must be there with its
// phrase and text, a deleted one must be gone.
TEST(ConfirmSnippetChange, TheSnapshotMustShowTheChange) {
  // Two spaces and a small h here against "Hi there" in the snapshot: differences in case and
  // repeated spaces do not prevent confirmation.
  const Snippet saved{kId1, "hi  there", "Hello"};
  const std::vector<Snippet> shown = {Snippet{kId1, "Hi there", "Hello"}};
  EXPECT_EQ(confirm_snippet_change(SnippetUpsert{saved, std::nullopt}, shown).value(), kId1);
  EXPECT_EQ(confirm_snippet_change(SnippetUpsert{Snippet{kId1, "hi there", "Other"}, std::nullopt}, shown).error(),
            "Talvo did not confirm this change. Try again.");
  // The id is still in the snapshot, so the delete did not take effect; with the empty list below
  // it did.
  EXPECT_FALSE(confirm_snippet_change(SnippetDelete{saved}, shown));
  EXPECT_EQ(confirm_snippet_change(SnippetDelete{saved}, {}).value(), kId1);
}

class StoreSnippets : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  void TearDown() override {
    if (store_) store_->flush();  // no write may still be under way
    store_.reset();
  }
  // The order matters. The file must exist before the store loads it, and the scope must be set
  // before the service, because a change of scope drops the service and a signed-out store takes
  // none.
  void start(const Saved& on_disk = Saved::new_installation()) {
    ASSERT_FALSE(write_history(dir_ / "history.json", on_disk));
    store_.emplace(LocalStore::start_at(dir_ / "history.json"));
    // Reads now_ at each call, so adding to now_ is enough to make the store's timed work due.
    store_->set_clock([this] { return now_; });
    store_->set_scope(kSnippetScope);
    store_->settle();
    store_->set_account_service(service_, "user_1");
  }
  // Polls until no snippet worker is out.
  void exchange() {
    // snippets_sync() is empty without a connected account, so this needs a scope and a service to
    // be set.
    ASSERT_TRUE(poll_until(*store_, [&] { return !store_->snippets_sync()->running; }));
  }
  // at() throws when the scope has no cached snapshot, so call this only after one has been
  // applied.
  const SnippetCache& cache() { return store_->saved().snippet_cache.at(kSnippetScope); }

  // Must stay above dir_, which is initialised from it.
  base::testing::TempDir temp_{"snippets"};
  const std::filesystem::path dir_ = temp_.path();
  Instant now_{std::chrono::hours(10)};
  std::shared_ptr<ScriptedService> service_ = std::make_shared<ScriptedService>();
  // Empty until start() has written the file the store loads. As the last member it would also be
  // destroyed first, before the service and the directory.
  std::optional<LocalStore> store_;
};

TEST_F(StoreSnippets, RefusalsBeforeAnythingIsSent) {
  LocalStore loading = LocalStore::start_at(dir_ / "other.json");
  loading.set_scope(kSnippetScope);
  loading.set_account_service(service_, "user_1");
  // This store was never settled, so it has no snippets to check a change against.
  EXPECT_EQ(loading.save_snippet(std::nullopt, "hi", "Hello").error(), "Wait for snippets to load.");

  start();
  store_->set_scope(std::nullopt);
  EXPECT_EQ(store_->save_snippet(std::nullopt, "hi", "Hello").error(), "Sign in to change snippets.");
  // Signing out dropped the service, and returning to the same scope does not bring it back.
  store_->set_scope(kSnippetScope);
  EXPECT_EQ(store_->save_snippet(std::nullopt, "hi", "Hello").error(), "Snippets need the Talvo account service.");
  // There is still no service, yet the answer is about the phrase: the phrase is checked first.
  // White space alone counts as no word.
  EXPECT_EQ(store_->save_snippet(std::nullopt, " \t", "Hello").error(),
            "Enter a phrase with at least one word and at most 512 bytes.");
  EXPECT_TRUE(service_->snippets_calls().empty());
}

TEST_F(StoreSnippets, OneChangeAtATimeAndALostAnswer) {
  const Snippet hi{kId1, "hi", "Hello"};
  const Snippet sent{kId1, "good morning", "Good morning!"};
  // Three answers for three requests: the first fetch, the change whose answer is lost, and the
  // fetch that shows the change did arrive.
  service_->answer_snippets(SnippetSnapshot{3, {hi}});
  service_->answer_snippets(std::unexpected(base::Error("Could not reach Talvo. Check your connection and try again.")));
  service_->answer_snippets(SnippetSnapshot{4, {sent}});
  start();
  exchange();
  EXPECT_TRUE(store_->snippets_sync()->loaded);
  EXPECT_EQ(cache().revision, 3);

  auto seq = store_->save_snippet(hi, " good \u00a0 morning\t", "Good morning!");
  ASSERT_TRUE(seq) << seq.error();
  // Refused because the first change is still under way, although its phrase and id would not
  // collide with anything.
  EXPECT_EQ(store_->save_snippet(std::nullopt, "other", "x").error(), "Wait for the current change to finish.");
  // The answer to the change is lost: a fetch at once decides whether it arrived.
  exchange();
  // Each recorded call is an optional update: one with a value is a change, an empty one is a
  // fetch.
  const auto calls = service_->snippets_calls();
  ASSERT_EQ(calls.size(), 3u);
  ASSERT_TRUE(calls[1]);
  EXPECT_EQ(calls[1]->snippets, std::vector<Snippet>{sent}) << "the phrase's white space collapsed";
  EXPECT_EQ(calls[1]->expected_revision, 3);
  EXPECT_FALSE(calls[2]) << "then a fetch";
  ASSERT_EQ(store_->snippet_reports().size(), 1u);
  // The request itself ended in an error, but the snapshot of revision 4 contains the snippet, so
  // the change is reported as saved. The report carries the number save_snippet returned, which
  // ties it to its change.
  EXPECT_EQ(store_->snippet_reports()[0], (SnippetReport{SnippetSaved{kId1}, *seq}));
  EXPECT_EQ(cache().revision, 4);
  EXPECT_FALSE(store_->snippets_sync()->in_flight);
}

// Two ways to fail. After an ordinary error the next snapshot decides, and here it still contains
// the snippet to be deleted; a conflict is reported with its own message.
TEST_F(StoreSnippets, UnconfirmedChangesAndConflicts) {
  const Snippet hi{kId1, "hi", "Hello"};
  const base::Error conflict = base::Error::of(api::dictionary_model::SnippetConflict{});
  service_->answer_snippets(SnippetSnapshot{3, {hi}});
  service_->answer_snippets(std::unexpected(base::Error("Talvo could not sync snippets. Try again.")));
  service_->answer_snippets(SnippetSnapshot{3, {hi}});
  service_->answer_snippets(std::unexpected(conflict));
  service_->answer_snippets(SnippetSnapshot{5, {Snippet{kId1, "hi", "Changed"}}});
  start();
  exchange();

  auto first = store_->delete_snippet(hi);
  ASSERT_TRUE(first);
  exchange();
  ASSERT_EQ(store_->snippet_reports().size(), 1u);
  EXPECT_EQ(store_->snippet_reports()[0],
            (SnippetReport{SnippetFailed{"Talvo did not confirm this change. Try again."}, *first}));

  auto second = store_->save_snippet(hi, "hi", "Hello!");
  ASSERT_TRUE(second);
  exchange();
  ASSERT_EQ(store_->snippet_reports().size(), 2u);
  EXPECT_EQ(store_->snippet_reports()[1], (SnippetReport{SnippetFailed{conflict.full()}, *second}));
  EXPECT_EQ(cache().revision, 5) << "fetched at once after the conflict";
  EXPECT_FALSE(store_->snippets_sync()->dirty);
  // The cache now says "Changed" while hi still says "Hello", so the store refuses without asking
  // the service.
  EXPECT_EQ(store_->save_snippet(hi, "hi", "Hello!").error(), snippet_changed_elsewhere)
      << "the cached copy differs from what the user edited";
  // Fetch, delete, fetch, save, fetch: the refused last save added no call.
  EXPECT_EQ(service_->snippets_calls().size(), 5u);
}

TEST_F(StoreSnippets, DeviceSnippetsAreImportedOnce) {
  Saved on_disk = Saved::new_installation();
  // Only the first entry is imported. "Hi" repeats the account's phrase "hi", kId1 is taken in the
  // account, the fourth entry has another scope, and the last has no phrase.
  on_disk.snippets = {
      LegacySnippet{kSnippetScope, kId4, " brb ", "be right back"},
      LegacySnippet{kSnippetScope, kId2, "Hi", "duplicate phrase"},
      LegacySnippet{kSnippetScope, kId1, "other", "duplicate id"},
      LegacySnippet{std::string(64, 'f'), kId3, "ty", "another account"},
      LegacySnippet{kSnippetScope, kId3, "", "invalid"},
  };
  service_->answer_snippets(SnippetSnapshot{2, {Snippet{kId1, "hi", "Hello"}}});
  service_->answer_snippets(SnippetSnapshot{3, {Snippet{kId1, "hi", "Hello"}, Snippet{kId4, "brb", "be right back"}}});
  start(on_disk);
  exchange();
  // The import builds on the fetched list and its revision, so it can go out only after the fetch
  // has been applied.
  exchange();
  const auto calls = service_->snippets_calls();
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_TRUE(calls[1]);
  EXPECT_EQ(calls[1]->expected_revision, 2);
  // An import sends the complete list, the account's own snippets included, with the phrase " brb
  // " trimmed.
  EXPECT_EQ(calls[1]->snippets, (std::vector<Snippet>{Snippet{kId1, "hi", "Hello"}, Snippet{kId4, "brb", "be right back"}}));
  // The import id covers all four entries of this scope as stored, before trimming and before
  // duplicates and invalid ones are left out.
  std::vector<Snippet> collected = {Snippet{kId4, " brb ", "be right back"}, Snippet{kId2, "Hi", "duplicate phrase"},
                                    Snippet{kId1, "other", "duplicate id"}, Snippet{kId3, "", "invalid"}};
  EXPECT_EQ(calls[1]->import_id, api::snippet_model::snippet_import_id(collected));
  EXPECT_TRUE(cache().imported);
  EXPECT_EQ(store_->saved().snippets.size(), 5u) << "the device-only snippets stay";
  // The write must have reached the file before the next line loads it.
  store_->flush();
  EXPECT_TRUE(load_history(dir_ / "history.json")->snippet_cache.at(kSnippetScope).imported);

  now_ += std::chrono::seconds(30);
  // The account is now empty, so the device snippets would no longer be duplicates; only the
  // imported flag keeps them from being sent again.
  service_->answer_snippets(SnippetSnapshot{3, {}});
  store_->poll();
  exchange();
  EXPECT_FALSE(service_->snippets_calls().back()) << "no second import, only the periodic fetch";
}

// The only device snippet has an id and phrase the account already holds. The import is marked
// done without a request, so the first fetch stays the only call.
TEST_F(StoreSnippets, NothingLeftToImportNeedsNoRequest) {
  Saved on_disk = Saved::new_installation();
  on_disk.snippets = {LegacySnippet{kSnippetScope, kId1, "hi", "already there"}};
  service_->answer_snippets(SnippetSnapshot{2, {Snippet{kId1, "hi", "Hello"}}});
  start(on_disk);
  exchange();
  EXPECT_TRUE(cache().imported);
  EXPECT_EQ(service_->snippets_calls().size(), 1u);
}

TEST_F(StoreSnippets, AnswerForAnEarlierConnectionIsDropped) {
  service_->answer_snippets(SnippetSnapshot{2, {}});
  start();
  exchange();
  // Taken before the scope changes. Leaving the scope and coming back gives a new generation,
  // although the scope is the same again.
  const std::uint64_t old_generation = store_->account_generation();
  store_->set_scope(std::string(64, 'f'));
  store_->set_scope(kSnippetScope);
  store_->set_account_service(service_, "user_1");
  // Stands for a worker's late answer. If it were accepted, the cache would move to revision 9.
  store_->event_sender().send(
      SnippetsSynced{SnippetSyncKind::fetch, SnippetSnapshot{9, {Snippet{kId1, "hi", "Hello"}}}, old_generation});
  // The new connection's own fetch fails, so nothing else can change the cached revision.
  service_->answer_snippets(std::unexpected(base::Error("Talvo could not sync snippets. Try again.")));
  exchange();
  EXPECT_EQ(cache().revision, 2);
  // The cache of revision 2 outlives the reconnection, but loaded becomes true only through a
  // fetch on the current connection.
  EXPECT_FALSE(store_->snippets_sync()->loaded);
  EXPECT_EQ(store_->snippets_sync()->message, "Talvo could not sync snippets. Try again.");
  EXPECT_EQ(store_->snippets_sync()->next_attempt, now_ + std::chrono::seconds(30));
}

}  // namespace
}  // namespace talvo::history
