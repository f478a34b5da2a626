#pragma once
// The bodies of the short-lived, detached threads that run one request of the
// store against the account service and report back through the store's
// event channel. A failed send is ignored: the store is gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "history/records/account_api.h"
#include "history/storage_messages.h"

namespace talvo::history::worker {

// The statistics (with the backfill first when it is not empty), checked;
// every failure reads "Account stats could not be updated. Talvo will try again."
void account_stats(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                   std::vector<WordCount> backfill, std::uint64_t generation, base::Sender<StoreEvent> events);

// One settings exchange: a push of `push`, or a fetch without it.
void settings_sync(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                   std::optional<json::Value> push, std::uint64_t generation, base::Sender<StoreEvent> events);

// One snippet exchange: a fetch without an update, an import or a change with one.
void snippets_sync(std::shared_ptr<AccountApi> client, std::optional<std::string> account, SnippetSyncKind kind,
                   std::optional<api::snippet_model::SnippetsUpdate> update, std::uint64_t generation,
                   base::Sender<StoreEvent> events);

// Asks for the portal or the checkout page and opens it in the browser.
void billing_page(std::shared_ptr<AccountApi> client, std::optional<std::string> account,
                  base::Sender<StoreEvent> events, bool portal, std::uint64_t generation);

}  // namespace talvo::history::worker
