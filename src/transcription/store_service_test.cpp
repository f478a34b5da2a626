// The local store's own worker threads against the stand-in service through
// the real client: statistics, settings, snippets and billing pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "history/local_store.h"
#include "history/testing/scripted_service.h"
#include "transcription/api_client.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::transcription {
namespace {

using history::LocalStore;
using history::testing::poll_until;
using testing::stand_in_service;

const std::string kScope(64, 'c');

// Runs a real LocalStore on a fresh folder, with the signed-in client of ServiceTest as its
// account service.
class StoreWithService : public testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A fatal assertion in the base SetUp returns from that method alone. Without this check the
    // store would be set up with an api_ that was not built.
    if (HasFatalFailure()) return;
    dir_ = auth::testing::fresh_folder("store");
    store_.emplace(LocalStore::start_at(dir_ / "history.json"));
    store_->set_scope(kScope);
    store_->settle();
    store_->set_account_service(api_, std::string(auth::testing::kSubject));
  }
  // The store is missing when SetUp stopped early, hence the test before flush.
  void TearDown() override {
    if (store_) store_->flush();
    store_.reset();
  }
  // Counts exact "METHOD /path" matches among the requests received since the reset in SetUp, so
  // numbers add up over a whole test.
  std::size_t count(const std::string& route) {
    std::size_t n = 0;
    for (const auto& r : stand_in_service().received()) n += (r.method + " " + r.path) == route;
    return n;
  }

  std::filesystem::path dir_;
  std::optional<LocalStore> store_;
};

TEST_F(StoreWithService, TheWorkersFetchStatisticsSettingsAndSnippets) {
  // A request shows up at the service before its result is in the store, so the poll waits for
  // both sides.
  ASSERT_TRUE(poll_until(*store_, [&] {
    return store_->account_stats().has_value() && store_->snippets_sync() && !store_->settings_sync().running &&
           count("GET /v1/settings") >= 1 && count("GET /v1/snippets") >= 1;
  }));
  EXPECT_EQ(store_->account_stats()->chart.size(), 7u);
  EXPECT_EQ(store_->account_stats()->chart.back().label, "Today");
  // The service knew no settings: the store pushes all six of its own.
  ASSERT_TRUE(poll_until(*store_, [&] { return count("PUT /v1/settings") == 1 && !store_->settings_sync().running; }));
  // The body is compared as text, so the order of the six keys matters too.
  for (const auto& r : stand_in_service().received()) {
    if (r.method == "PUT" && r.path == "/v1/settings") {
      EXPECT_EQ(r.body,
                R"({"formatting":true,"numbers":"auto","self_corrections":true,"smart_spacing":true,)"
                R"("spoken_formatting":true,"spoken_symbols":true})");
    }
  }
  // Once the push has been accepted, no setting may stay marked as unsynced.
  EXPECT_TRUE(store_->saved().output_unsynced.empty());
}

TEST_F(StoreWithService, ASnippetIsSavedAndAConflictFetchesTheService) {
  ASSERT_TRUE(poll_until(*store_, [&] { return count("GET /v1/snippets") >= 1 && !store_->snippets_sync()->running; }));
  auto saved = store_->save_snippet(std::nullopt, "my address", "1 Main Street");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  // The first save must be finished before the revision is changed below, or it could run into the
  // conflict meant for the second one.
  ASSERT_TRUE(poll_until(*store_, [&] { return count("PUT /v1/snippets") == 1 && !store_->snippets_sync()->running; }));
  // Another device moves the revision on; the next save conflicts and the store fetches again.
  stand_in_service().control(
      R"({"state": {"snippets": {"revision": 9, "snippets": [{"id": "5b0c8a3e-2f7d-4c61-9e0a-8d3b1c2f4e5a", "phrase": "sign off", "text": "Best"}]}}})");
  // How many fetches have happened by now is not fixed, so the test asks for growth beyond this
  // number.
  const auto gets = count("GET /v1/snippets");
  ASSERT_TRUE(store_->save_snippet(std::nullopt, "my phone", "555 0100").has_value());
  ASSERT_TRUE(poll_until(*store_, [&] {
    return count("PUT /v1/snippets") == 2 && count("GET /v1/snippets") > gets && !store_->snippets_sync()->running;
  }));
}

TEST_F(StoreWithService, BillingPagesOpenInTheBrowserOneAtATime) {
  ASSERT_TRUE(poll_until(*store_, [&] { return store_->stats().has_value(); }));
  // Drops what the browser log holds so far, so that the line read below comes from the billing
  // page.
  std::filesystem::remove(auth::testing::browser_folder() / "log");
  // The delay keeps the request running long enough to see the Opening state and to make the
  // second click while it lasts.
  stand_in_service().script("POST /v1/billing/checkout", R"({"status": 200, "body": "{\"url\":\"https://pay.invalid/c\"}", "delay": 0.3})");
  store_->open_billing_page(history::BillingKind::checkout);
  EXPECT_TRUE(std::holds_alternative<history::billing::Opening>(store_->billing()));
  store_->open_billing_page(history::BillingKind::checkout);  // a second click starts nothing
  ASSERT_TRUE(poll_until(*store_, [&] {
    return std::holds_alternative<history::billing::AwaitingPurchase>(store_->billing());
  }));
  EXPECT_EQ(count("POST /v1/billing/checkout"), 1u);
  // The log line shows the scheme and host, without the path /c.
  EXPECT_EQ(browser_log(1), "elsewhere https://pay.invalid\n");

  // An address that is not https is never handed to the browser.
  stand_in_service().script("POST /v1/billing/portal", R"({"status": 200, "body": "{\"url\":\"file:///etc/passwd\"}"})");
  store_->open_billing_page(history::BillingKind::portal);
  ASSERT_TRUE(poll_until(*store_, [&] { return std::holds_alternative<history::billing::Failed>(store_->billing()); }));
  EXPECT_EQ(std::get<history::billing::Failed>(store_->billing()).sentence, "Could not open your browser.");

  stand_in_service().script("POST /v1/billing/portal",
                            R"({"status": 404, "body": "{\"error\":{\"code\":\"no_subscription\"}}"})");
  store_->open_billing_page(history::BillingKind::portal);
  ASSERT_TRUE(poll_until(*store_, [&] {
    // The state was already Failed before this call, so the poll compares the sentence; testing
    // for Failed alone could pass on the earlier failure.
    auto* failed = std::get_if<history::billing::Failed>(&store_->billing());
    return failed && failed->sentence == "There is no subscription to manage.";
  }));
}

// No account service is set here. The call must leave the state Idle and the revision as it was,
// so nobody watching the store sees a change.
TEST(StoreBilling, NothingStartsWithoutAnAccountService) {
  auto dir = auth::testing::fresh_folder("store-signed-out");
  auto store = LocalStore::start_at(dir / "history.json");
  store.settle();
  const auto revision = store.revision();
  store.open_billing_page(history::BillingKind::portal);
  EXPECT_TRUE(std::holds_alternative<history::billing::Idle>(store.billing()));
  EXPECT_EQ(store.revision(), revision);
  store.flush();
}

}  // namespace
}  // namespace talvo::transcription
