#include "history/account_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/testing/scoped_time_zone.h"
#include "base/testing/temp_dir.h"
#include "history/history_time.h"
#include "history/local_store.h"
#include "history/testing/scripted_service.h"

namespace talvo::history {
namespace {

using testing::poll_until;
using testing::ScriptedService;

UsageDay day(std::string date, std::uint64_t words) { return UsageDay{std::move(date), words, 1, 10}; }

std::vector<UsageDay> week_from_march_first() {
  std::vector<UsageDay> days;
  for (int d = 1; d <= 7; ++d) days.push_back(day("2024-03-0" + std::to_string(d), static_cast<std::uint64_t>(d)));
  return days;
}

TEST(CheckAccountUsage, ChartAndTotals) {
  AccountUsage usage{week_from_march_first(), AccountQuota{}, true, false};
  auto stats = check_account_usage(usage);
  ASSERT_TRUE(stats) << stats.error();
  std::vector<std::string> labels;
  for (const ChartDay& d : stats->chart) labels.push_back(d.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Fri", "Sat", "Sun", "Mon", "Tue", "Wed", "Today"}));
  EXPECT_EQ(stats->chart[6].words, 7u);
  EXPECT_EQ(stats->words, 28u);
  EXPECT_EQ(stats->dictations, 7u);
  EXPECT_EQ(stats->duration_ms, 70u);
  EXPECT_EQ(stats->quota, usage.quota);
  EXPECT_TRUE(stats->purchases);
}

TEST(CheckAccountUsage, Refusals) {
  constexpr std::uint64_t kMax = UINT64_MAX;
  struct Case {
    std::vector<UsageDay> days;
    std::string sentence;
  };
  const Case cases[] = {
      {{day("2024-02-28", 1), day("2024-03-01", 1)}, "Account stats dates are not consecutive."},
      {{day("2024-03-02", 1), day("2024-03-01", 1)}, "Account stats dates are not consecutive."},
      {{day("2023-02-29", 1)}, "input is out of range"},
      {{day("2024/03/01", 1)}, "input contains invalid characters"},
      {{day("2024-03-01x", 1)}, "trailing input"},
      {{day("2024-03-01", kMax), day("2024-03-02", 1)}, "Account word count is too large"},
      {{UsageDay{"2024-03-01", 0, kMax, 0}, UsageDay{"2024-03-02", 0, 1, 0}}, "Account dictation count is too large"},
      {{UsageDay{"2024-03-01", 0, 0, kMax}, UsageDay{"2024-03-02", 0, 0, 1}}, "Account speaking time is too large"},
  };
  for (const Case& c : cases) {
    auto stats = check_account_usage(AccountUsage{c.days, std::nullopt, false, false});
    ASSERT_FALSE(stats) << c.sentence;
    EXPECT_EQ(stats.error(), c.sentence);
  }
  EXPECT_TRUE(check_account_usage(AccountUsage{{day("2024-02-28", 1), day("2024-02-29", 1), day("2024-03-01", 1)},
                                               std::nullopt, false, false}))
      << "2024 has 29 February";
}

TEST(StatsBackfill, UuidEntriesOfTheScopeWithTheirWords) {
  const std::string scope(64, 'a');
  auto entry = [&](std::string id, std::string text, std::optional<std::uint64_t> words, std::string in = "") {
    return HistoryEntry{std::move(id), 1, 1, std::move(text), in.empty() ? scope : in, words, std::nullopt, {}, false};
  };
  const std::string upper = "1B4E28BA-2FA1-4D3B-A3F5-EF19B5A7633B";
  const std::vector<HistoryEntry> entries = {
      entry("1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b", "Hello, world!", std::nullopt),
      entry("not-a-uuid", "Hello", std::nullopt),
      entry(upper, "ignored text", (1ull << 32) + 5),
      entry("{1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633c}", "one", std::nullopt, std::string(64, 'b')),
      entry("urn:uuid:1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633d", "3 little pigs", std::nullopt),
  };
  const auto backfill = stats_backfill(entries, scope);
  ASSERT_EQ(backfill.size(), 3u);
  EXPECT_EQ(backfill[0].request_id, "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b");
  EXPECT_EQ(backfill[0].words, 2u);
  EXPECT_EQ(backfill[1].request_id, upper) << "sent as stored";
  EXPECT_EQ(backfill[1].words, 5u) << "the low 32 bits";
  EXPECT_EQ(backfill[2].words, 3u);
}

TEST(FormatHistoryTime, LabelsInTheLocalZone) {
  const base::testing::ScopedTimeZone zone("XYZ-3");  // three hours east of UTC, no daylight saving
  using namespace std::chrono;
  const year_month_day today{year(2024), month(3), std::chrono::day(10)};
  auto at = [](int y, unsigned m, unsigned d, int hour, int minute) {
    const auto utc = sys_days(year_month_day{year(y), month(m), std::chrono::day(d)}) + hours(hour - 3) + minutes(minute);
    return HistoryEntry{"id", duration_cast<milliseconds>(utc.time_since_epoch()).count(), 1, "t", "s",
                        std::nullopt, std::nullopt, {}, false};
  };
  struct Case {
    HistoryEntry entry;
    std::string label;
  };
  const Case cases[] = {
      {at(2024, 3, 10, 15, 7), "Today \u00b7 3:07pm"},
      {at(2024, 3, 9, 9, 5), "Yesterday \u00b7 9:05am"},
      {at(2023, 12, 5, 15, 7), "Dec 5 \u00b7 3:07pm"},
      {at(2024, 3, 10, 0, 0), "Today \u00b7 12:00am"},
      {at(2024, 3, 8, 12, 30), "Mar 8 \u00b7 12:30pm"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_history_time(c.entry, today), c.label);
  EXPECT_EQ(history_local_day(at(2024, 3, 10, 1, 0)), today) << "01:00 local is 22:00 UTC the day before";
}

TEST(FormatHistoryTimeDeathTest, AnUncheckedTimeStampIsABrokenInvariant) {
  HistoryEntry entry{"id", INT64_MAX, 1, "t", "s", std::nullopt, std::nullopt, {}, false};
  EXPECT_DEATH(history_local_time(entry), "history timestamps validated on load");
}

AccountUsage week(Plan plan) {
  AccountQuota quota;
  quota.plan = plan;
  return AccountUsage{week_from_march_first(), quota, false, false};
}

class StatsRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.emplace(LocalStore::start_at(dir_ / "history.json"));
    store_->set_clock([this] { return now_; });
    store_->settle();
    store_->set_scope(kScope);
    store_->add_entry(FinishedDictation{"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b", 5, 1, "Hello, world!", 2, {}, {}});
  }
  void TearDown() override {
    if (store_) store_->flush();  // no write may still be under way
    store_.reset();
  }
  // Waits until the statistics worker's answer was applied.
  void refresh_done() {
    ASSERT_TRUE(poll_until(*store_, [&] { return !store_->stats()->in_flight; }));
  }

  const std::string kScope = std::string(64, 'c');
  base::testing::TempDir temp_{"stats"};
  const std::filesystem::path dir_ = temp_.path();
  Instant now_{std::chrono::hours(10)};
  std::shared_ptr<ScriptedService> service_ = std::make_shared<ScriptedService>();
  std::optional<LocalStore> store_;
};

TEST_F(StatsRefresh, BackfillUntilTheFirstSuccessThenEveryThirtySeconds) {
  service_->answer_stats(std::unexpected(base::Error("Could not reach Talvo.")));
  service_->answer_stats(week(Plan::free));
  service_->answer_stats(week(Plan::free));
  store_->set_account_service(service_, "user_1");
  store_->poll();
  refresh_done();
  EXPECT_EQ(store_->stats_error(), stats_failed_sentence);
  EXPECT_FALSE(store_->account_stats());

  now_ += std::chrono::seconds(29);
  store_->poll();
  EXPECT_EQ(service_->stats_calls().size(), 1u) << "a failure waits 30 seconds too";
  now_ += std::chrono::seconds(1);
  store_->poll();
  refresh_done();
  ASSERT_TRUE(store_->account_stats());
  EXPECT_EQ(store_->account_stats()->words, 28u);
  EXPECT_FALSE(store_->stats_error());

  store_->add_entry(FinishedDictation{"d2", 6, 1, "More words", 2, {}, {}});
  store_->poll();
  refresh_done();
  const auto calls = service_->stats_calls();
  ASSERT_EQ(calls.size(), 3u) << "a dictation refreshes at once";
  EXPECT_EQ(calls[0].account, "user_1");
  ASSERT_EQ(calls[0].backfill.size(), 1u);
  EXPECT_EQ(calls[0].backfill[0].words, 2u);
  EXPECT_EQ(calls[1].backfill.size(), 1u) << "the failed first refresh is retried with the backfill";
  EXPECT_TRUE(calls[2].backfill.empty());
}

TEST_F(StatsRefresh, AnAnswerThatFailsTheCheckKeepsTheLastGoodStatistics) {
  AccountUsage gap = week(Plan::free);
  gap.days[3].date = "2024-03-05";
  service_->answer_stats(week(Plan::free));
  service_->answer_stats(gap);
  store_->set_account_service(service_, "user_1");
  store_->poll();
  refresh_done();
  const auto good = store_->account_stats();
  ASSERT_TRUE(good);
  now_ += std::chrono::seconds(30);
  store_->poll();
  refresh_done();
  EXPECT_EQ(store_->stats_error(), stats_failed_sentence) << "the check's own sentence is not shown";
  EXPECT_EQ(store_->account_stats(), good);
}

TEST_F(StatsRefresh, CheckoutRefreshesEveryThreeSecondsUntilUnlimited) {
  service_->answer_stats(week(Plan::free));
  service_->answer_stats(week(Plan::free));
  service_->answer_stats(week(Plan::unlimited));
  store_->set_account_service(service_, "user_1");
  store_->poll();
  refresh_done();
  store_->event_sender().send(BillingPageDone{std::nullopt, false, store_->stats_generation()});
  store_->poll();
  refresh_done();
  EXPECT_TRUE(std::holds_alternative<billing::AwaitingPurchase>(store_->billing()));
  now_ += std::chrono::seconds(3);
  store_->poll();
  refresh_done();
  EXPECT_TRUE(std::holds_alternative<billing::Idle>(store_->billing())) << "the plan reads unlimited";
  EXPECT_EQ(service_->stats_calls().size(), 3u);
  EXPECT_EQ(store_->stats()->next_refresh, now_ + std::chrono::seconds(3)) << "scheduled before the wait ended";
}

// A loop that sleeps between polls learns from next_due when to poll again.
TEST_F(StatsRefresh, TheNextDueInstantIsTheNextTimedStartAndNeverPast) {
  EXPECT_EQ(store_->next_due(), std::nullopt) << "without an account service only an event starts anything";
  service_->answer_stats(week(Plan::free));
  service_->answer_stats(week(Plan::free));
  store_->set_account_service(service_, "user_1");
  store_->poll();
  refresh_done();
  const auto due = store_->next_due();
  ASSERT_TRUE(due);
  EXPECT_GT(*due, now_);
  EXPECT_LE(*due, now_ + std::chrono::seconds(30)) << "the statistics refresh again after 30 seconds";

  now_ += std::chrono::seconds(30);
  store_->poll();
  refresh_done();
  EXPECT_EQ(service_->stats_calls().size(), 2u);
  ASSERT_TRUE(store_->next_due());
  EXPECT_GT(*store_->next_due(), now_) << "work that is due was started by the poll";

  store_->event_sender().send(BillingPageDone{std::nullopt, false, store_->stats_generation()});
  store_->poll();
  refresh_done();
  EXPECT_LE(*store_->next_due(), now_ + std::chrono::seconds(3)) << "a purchase is awaited with refreshes every 3 s";
}

TEST_F(StatsRefresh, BillingOutcomesAndOldAnswers) {
  store_->set_account_service(service_, "user_1");
  service_->answer_stats(week(Plan::free));
  store_->poll();
  refresh_done();
  const std::uint64_t generation = store_->stats_generation();
  store_->event_sender().send(BillingPageDone{std::nullopt, false, generation});
  store_->event_sender().send(BillingPageDone{std::string("Could not open your browser."), true, generation - 1});
  store_->poll();
  ASSERT_TRUE(std::holds_alternative<billing::AwaitingPurchase>(store_->billing())) << "the old answer is dropped";
  EXPECT_EQ(std::get<billing::AwaitingPurchase>(store_->billing()).until, now_ + std::chrono::seconds(900));
  now_ += std::chrono::seconds(900);
  store_->poll();
  EXPECT_TRUE(std::holds_alternative<billing::Idle>(store_->billing())) << "the wait ends after 15 minutes";

  store_->event_sender().send(BillingPageDone{std::string("Could not open your browser."), false, generation});
  store_->poll();
  ASSERT_TRUE(std::holds_alternative<billing::Failed>(store_->billing()));
  EXPECT_EQ(std::get<billing::Failed>(store_->billing()).sentence, "Could not open your browser.");
  store_->event_sender().send(BillingPageDone{std::nullopt, true, generation});
  store_->poll();
  EXPECT_TRUE(std::holds_alternative<billing::Idle>(store_->billing())) << "the portal awaits nothing";

  store_->set_scope(std::string(64, 'd'));
  store_->set_account_service(service_, "user_2");
  store_->event_sender().send(StatsRefreshed{AccountStats{}, generation});
  store_->poll();
  refresh_done();
  EXPECT_FALSE(store_->account_stats()) << "an answer for the previous account is dropped";
  EXPECT_EQ(store_->stats_error(), stats_failed_sentence);
}

}  // namespace
}  // namespace talvo::history
