#include "history/store_workers.h"

#include <system_error>
#include <thread>

#include "api/dictionary_model/conflicts.h"
#include "base/fatal.h"

namespace talvo::history {

void spawn_detached(std::move_only_function<void()> body) {
  try {
    std::thread([body = std::move(body)]() mutable { body(); }).detach();
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
}

void start_stats_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                        std::vector<WordCount> backfill, std::uint64_t generation, base::Sender<StoreEvent> events) {
  spawn_detached([client = std::move(client), account = std::move(account), backfill = std::move(backfill),
                  generation, events = std::move(events)]() mutable {
    auto usage = client->account_stats(std::move(account), std::move(backfill));
    std::expected<AccountStats, std::string> result = std::unexpected(stats_failed_sentence);
    // The underlying error is not shown: every failure reads the same.
    if (usage) {
      if (auto checked = check_account_usage(*usage)) result = std::move(*checked);
    }
    events.send(StatsRefreshed{std::move(result), generation});
  });
}

void start_settings_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                           std::optional<json::Value> push, std::uint64_t generation, base::Sender<StoreEvent> events) {
  spawn_detached([client = std::move(client), account = std::move(account), push = std::move(push), generation,
                  events = std::move(events)]() mutable {
    auto answer = client->sync_settings(std::move(account), push);
    std::expected<json::Value, std::string> outcome = std::unexpected(std::string());
    if (answer) {
      outcome = std::move(*answer);
    } else {
      outcome = std::unexpected(answer.error().full());
    }
    events.send(SettingsSynced{std::move(push), std::move(outcome), generation});
  });
}

void start_snippets_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                           SnippetSyncKind kind, std::optional<api::snippet_model::SnippetsUpdate> update,
                           std::uint64_t generation, base::Sender<StoreEvent> events) {
  spawn_detached([client = std::move(client), account = std::move(account), kind, update = std::move(update),
                  generation, events = std::move(events)]() mutable {
    auto answer = client->sync_snippets(std::move(account), std::move(update));
    SnippetsSynced event{kind, std::unexpected(SnippetSyncFailure{}), generation};
    if (answer) {
      event.result = std::move(*answer);
    } else {
      event.result = std::unexpected(SnippetSyncFailure{
          answer.error().full(), answer.error().is<api::dictionary_model::SnippetConflict>()});
    }
    events.send(std::move(event));
  });
}

}  // namespace talvo::history
