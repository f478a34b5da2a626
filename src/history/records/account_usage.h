#pragma once
// The account's statistics and allowance as the service reports them, and the
// word counts sent to fill in past days.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "json/enum_field.h"

namespace json {
class Reader;
}

namespace talvo::history {

enum class Plan : std::uint8_t { free, unlimited };

struct UsageDay {
  std::string date;  // "%Y-%m-%d", checked by the store, not by the reader
  std::uint64_t words = 0;
  std::uint64_t dictations = 0;
  std::uint64_t duration_ms = 0;

  void to_json(std::string& out) const;
  static std::expected<UsageDay, base::Error> from_json(json::Reader& reader);
  bool operator==(const UsageDay&) const = default;
};

struct AccountQuota {
  Plan plan = Plan::free;
  std::optional<std::string> time_zone;
  std::optional<std::uint64_t> daily_word_limit;
  std::uint64_t words_used = 0;
  std::optional<std::uint64_t> remaining_words;
  std::optional<std::string> period_start;
  std::optional<std::string> resets_at;

  // Every key is written; absent values as null.
  void to_json(std::string& out) const;
  static std::expected<AccountQuota, base::Error> from_json(json::Reader& reader);
  bool operator==(const AccountQuota&) const = default;
};

struct AccountUsage {
  std::vector<UsageDay> days;
  std::optional<AccountQuota> quota;
  bool purchases = false;
  bool gift = false;

  void to_json(std::string& out) const;
  static std::expected<AccountUsage, base::Error> from_json(json::Reader& reader);
  bool operator==(const AccountUsage&) const = default;
};

// One element of the body of POST /v1/stats/backfill.
struct WordCount {
  std::string request_id;
  std::uint32_t words = 0;

  void to_json(std::string& out) const;
};

}  // namespace talvo::history

template <>
struct json::EnumTexts<talvo::history::Plan> {
  static constexpr std::string_view name = "Plan";
  static constexpr std::array<std::string_view, 2> texts{"free", "unlimited"};
};
