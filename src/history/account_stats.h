#pragma once
// The account's statistics as the store keeps them: checked, with the chart
// and the totals, plus the state of their refresh and of the billing pages.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "history/records/account_usage.h"
#include "history/history_entry.h"

namespace talvo::history {

class AccountApi;
using Instant = std::chrono::steady_clock::time_point;

struct ChartDay {
  std::string label;  // "Today" for the last day, else the abbreviated weekday
  std::uint64_t words = 0;
  bool operator==(const ChartDay&) const = default;
};

struct AccountStats {
  std::optional<AccountQuota> quota;
  bool purchases = false;
  bool gift = false;
  std::vector<ChartDay> chart;
  std::uint64_t words = 0;
  std::uint64_t dictations = 0;
  std::uint64_t duration_ms = 0;
  bool operator==(const AccountStats&) const = default;
};

struct StatsState {
  std::optional<AccountStats> latest;
  std::optional<std::string> account;
  Instant next_refresh;
  std::shared_ptr<AccountApi> client;
  bool in_flight = false;
  bool dirty = false;  // the history changed since the last refresh started
  bool loaded = false;
};

namespace billing {
struct Idle {};
struct Opening {};
struct Failed {
  std::string sentence;
};
struct AwaitingPurchase {
  Instant until;
};
}  // namespace billing
using BillingState = std::variant<billing::Idle, billing::Opening, billing::Failed, billing::AwaitingPurchase>;

inline constexpr const char* stats_failed_sentence = "Account stats could not be updated. Talvo will try again.";

// The dates must be consecutive calendar days and the totals must fit.
std::expected<AccountStats, std::string> check_account_usage(const AccountUsage& usage);

// The word counts sent with the first refresh: entries of `scope` whose id is a UUID.
std::vector<WordCount> stats_backfill(const std::vector<HistoryEntry>& entries, const std::string& scope);

}  // namespace talvo::history
