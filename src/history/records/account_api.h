#pragma once
// What the local store and its workers ask of the Talvo service. The service
// client implements it; the store holds it shared, and each worker keeps its
// own reference while its request runs.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/snippet_model/snippet_json.h"
#include "base/error.h"
#include "history/records/account_usage.h"
#include "json/value.h"

namespace talvo::history {

class AccountApi {
 public:
  virtual ~AccountApi() = default;

  // Posts the backfill first when it is not empty, then reads the statistics.
  virtual std::expected<AccountUsage, base::Error> account_stats(std::optional<std::string> account,
                                                                 std::vector<WordCount> backfill) = 0;
  // Pushes the object, or fetches when there is none; the service's settings object.
  virtual std::expected<json::Value, base::Error> sync_settings(std::optional<std::string> account,
                                                                std::optional<json::Value> push) = 0;
  // Saves the update, or fetches when there is none; a refused revision is a SnippetConflict.
  virtual std::expected<api::snippet_model::SnippetSnapshot, base::Error> sync_snippets(
      std::optional<std::string> account, std::optional<api::snippet_model::SnippetsUpdate> update) = 0;
  // The address of the checkout page, or of the billing portal.
  virtual std::expected<std::string, base::Error> billing_page(std::optional<std::string> account,
                                                               bool portal) = 0;
};

}  // namespace talvo::history
