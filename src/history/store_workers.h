#pragma once
// The short-lived, detached threads that run one request of the store against
// the account service and report back through the store's event channel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "history/records/account_api.h"
#include "history/storage_messages.h"

namespace talvo::history {

// Starts `body` on a detached thread; a thread that cannot start stops the program.
void spawn_detached(std::move_only_function<void()> body);

void start_stats_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                        std::vector<WordCount> backfill, std::uint64_t generation, base::Sender<StoreEvent> events);

void start_settings_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                           std::optional<json::Value> push, std::uint64_t generation, base::Sender<StoreEvent> events);

void start_snippets_worker(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                           SnippetSyncKind kind, std::optional<api::snippet_model::SnippetsUpdate> update,
                           std::uint64_t generation, base::Sender<StoreEvent> events);

}  // namespace talvo::history
