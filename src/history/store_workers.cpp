/*
 * Each function makes one blocking call to the account service and turns the outcome into a single
 * event for the store. Failures travel inside that event, so the receiver hears back either way.
 * The generation is passed through unread, for the receiver to match an answer to its request.
 */
#include "history/store_workers.h"

#include "api/dictionary_model/conflicts.h"
#include "auth/browser.h"

namespace talvo::history::worker {

void account_stats(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                   std::vector<WordCount> backfill, std::uint64_t generation, base::Sender<StoreEvent> events) {
  auto usage = client->account_stats(std::move(account), std::move(backfill));
  // Starts as the failure and is replaced only when the call succeeded and its numbers passed
  // check_account_usage.
  std::expected<AccountStats, std::string> result = std::unexpected(stats_failed_sentence);
  // The underlying error is not shown: every failure reads the same.
  if (usage) {
    if (auto checked = check_account_usage(*usage)) result = std::move(*checked);
  }
  events.send(StatsRefreshed{std::move(result), generation});
}

void settings_sync(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                   std::optional<json::Value> push, std::uint64_t generation, base::Sender<StoreEvent> events) {
  // push is copied into the call, not moved, because the event below hands it back with the
  // outcome.
  auto answer = client->sync_settings(std::move(account), push);
  // A placeholder that both branches overwrite; the empty text is never sent.
  std::expected<json::Value, std::string> outcome = std::unexpected(std::string());
  if (answer) {
    outcome = std::move(*answer);
  } else {
    outcome = std::unexpected(answer.error().full());
  }
  events.send(SettingsSynced{std::move(push), std::move(outcome), generation});
}

void snippets_sync(std::shared_ptr<AccountApi> client, std::optional<std::string> account, SnippetSyncKind kind,
                   std::optional<api::snippet_model::SnippetsUpdate> update, std::uint64_t generation,
                   base::Sender<StoreEvent> events) {
  auto answer = client->sync_snippets(std::move(account), std::move(update));
  // Begins as a failure until the answer is known. update is gone by now, moved into the call, so
  // the event carries only its kind.
  SnippetsSynced event{kind, std::unexpected(SnippetSyncFailure{}), generation};
  if (answer) {
    event.result = std::move(*answer);
  } else {
    // The flag sets a snippet conflict apart from other errors, so the receiver need not parse the
    // text.
    event.result = std::unexpected(
        SnippetSyncFailure{answer.error().full(), answer.error().is<api::dictionary_model::SnippetConflict>()});
  }
  events.send(std::move(event));
}

void billing_page(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                  base::Sender<StoreEvent> events, bool portal, std::uint64_t generation) {
  auto address = client->billing_page(std::move(account), portal);
  std::optional<std::string> failure;
  // The order matters: the address is dereferenced only once it is known to exist. failure stays
  // empty only when the browser was opened.
  if (!address) {
    failure = address.error().message();
  } else if (!auth::open_in_browser(*address)) {
    failure = "Could not open your browser.";
  }
  events.send(BillingPageDone{std::move(failure), portal, generation});
}

}  // namespace talvo::history::worker
