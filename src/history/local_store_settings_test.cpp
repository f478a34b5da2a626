/*
 * Runs the store against a scripted account service, a history file in a temporary folder and a
 * clock moved by hand, to check how output settings travel both ways. Each test queues the
 * service's answers, polls until the exchanges are applied, then compares the requests sent with
 * the store's state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/temp_dir.h"
#include "history/local_store.h"
#include "history/storage_thread.h"
#include "history/testing/scripted_service.h"

namespace talvo::history {
namespace {

using testing::poll_until;
using testing::ScriptedService;
using Keys = std::vector<std::string>;

const std::string kScope(64, '7');

json::Value object(json::Value::Object members) { return json::Value(std::move(members)); }

class StoreSettingsSync : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  void TearDown() override {
    if (store_) store_->flush();  // no write may still be under way
    store_.reset();
  }
  // The order matters: the clock is replaced before any timing is read, and the saved state has
  // arrived before the account service is set, so the first exchange already sees the unsynced
  // keys from disk.
  void start(const Saved& on_disk) {
    ASSERT_FALSE(write_history(dir_ / "history.json", on_disk));
    store_.emplace(LocalStore::start_at(dir_ / "history.json"));
    store_->set_clock([this] { return now_; });
    store_->set_scope(kScope);
    store_->settle();
    store_->set_account_service(service_, "user_1");
  }
  // Polls until `count` settings requests were answered and applied.
  void exchanges(std::size_t count) {
    // The count runs from the start of the test and must match exactly, so one request too many
    // fails as well. Waiting for `running` to clear ensures the answer was applied, not just sent.
    ASSERT_TRUE(poll_until(*store_, [&] {
      return service_->settings_calls().size() == count && !store_->settings_sync().running;
    }));
  }
  // Nullopt stands for a fetch, an object for the keys that were pushed; `at` throws when there
  // was no such request.
  std::optional<json::Value> call(std::size_t i) { return service_->settings_calls().at(i); }

  base::testing::TempDir temp_{"settings"};
  const std::filesystem::path dir_ = temp_.path();
  Instant now_{std::chrono::hours(10)};
  std::shared_ptr<ScriptedService> service_ = std::make_shared<ScriptedService>();
  std::optional<LocalStore> store_;
};

// The service knows two of the six keys. Those two are adopted, and the other four are pushed with
// their local values in a second request.
TEST_F(StoreSettingsSync, FetchAdoptsThenPushesWhatTheServiceLacks) {
  service_->answer_settings(object({{"formatting", false}, {"numbers", "words"}}));
  service_->answer_settings(object({}));
  start(Saved::new_installation());
  exchanges(2);
  EXPECT_FALSE(call(0)) << "nothing unsynced: a fetch first";
  EXPECT_EQ(call(1), object({{"self_corrections", true}, {"smart_spacing", true}, {"spoken_formatting", true},
                             {"spoken_symbols", true}}));
  EXPECT_FALSE(store_->output().formatting);
  EXPECT_EQ(store_->output().numbers, NumbersMode::words);
  EXPECT_TRUE(store_->saved().output_unsynced.empty());
  // The clock never moved during the test, so the next exchange is due exactly 30 seconds after
  // the starting instant.
  EXPECT_EQ(store_->settings_sync().due, now_ + std::chrono::seconds(30));
  store_->flush();
  EXPECT_EQ(load_history(dir_ / "history.json")->output, store_->output());
}

// The saved scope matches the account, so the first request is a push. After the failure the key
// must stay unsynced, or the change would be lost.
TEST_F(StoreSettingsSync, KeysFromAnEarlierRunArePushedAndAFailureWaits) {
  Saved on_disk = Saved::new_installation();
  on_disk.output.numbers = NumbersMode::digits;
  on_disk.output_unsynced = {"numbers"};
  on_disk.output_unsynced_scope = kScope;
  service_->answer_settings(std::unexpected(base::Error("Talvo could not sync settings (HTTP 500).")));
  ::testing::internal::CaptureStderr();
  start(on_disk);
  exchanges(1);
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(stderr_text.find("Settings sync failed: Talvo could not sync settings (HTTP 500).\n"), std::string::npos)
      << stderr_text;
  EXPECT_EQ(call(0), object({{"numbers", "digits"}}));
  EXPECT_EQ(store_->saved().output_unsynced, Keys{"numbers"});
  // At 29 seconds a poll still sends nothing; the clock then stands still, so the later push is
  // owed to the changed setting alone.
  now_ += std::chrono::seconds(29);
  store_->poll();
  EXPECT_EQ(service_->settings_calls().size(), 1u);

  // A local change is pushed at the next poll, with the keys still unsynced.
  service_->answer_settings(object({}));
  OutputSettings changed = store_->output();
  changed.smart_spacing = false;
  store_->set_output(changed);
  exchanges(2);
  EXPECT_EQ(call(1), object({{"numbers", "digits"}, {"smart_spacing", false}}));
  EXPECT_TRUE(store_->saved().output_unsynced.empty());
}

TEST_F(StoreSettingsSync, KeysOfAnotherAccountAreDroppedNotPushed) {
  Saved on_disk = Saved::new_installation();
  on_disk.output_unsynced = {"numbers"};
  on_disk.output_unsynced_scope = std::string(64, '8');
  // The answer names all six keys, which leaves nothing to push and keeps this to one exchange.
  service_->answer_settings(object({{"formatting", true}, {"numbers", "auto"}, {"self_corrections", true},
                                    {"smart_spacing", true}, {"spoken_formatting", true}, {"spoken_symbols", true}}));
  start(on_disk);
  exchanges(1);
  EXPECT_FALSE(call(0)) << "a fetch, not a push of the other account's key";
  EXPECT_EQ(store_->saved().output_unsynced_scope, kScope);
  EXPECT_TRUE(store_->saved().output_unsynced.empty());
}

TEST_F(StoreSettingsSync, AnswerOfAnEarlierConnectionIsDropped) {
  start(Saved::new_installation());
  store_->event_sender().send(
      SettingsSynced{std::nullopt, object({{"formatting", false}}), store_->account_generation() - 1});
  service_->answer_settings(object({{"formatting", true}, {"numbers", "digits"}, {"self_corrections", true},
                                    {"smart_spacing", true}, {"spoken_formatting", true}, {"spoken_symbols", true}}));
  exchanges(1);
  EXPECT_TRUE(store_->output().formatting);
  EXPECT_EQ(store_->output().numbers, NumbersMode::digits);
}

}  // namespace
}  // namespace talvo::history
