#pragma once
// The messages between the local store, its storage thread and the workers
// that report back to the store.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "api/snippet_model/snippet_json.h"
#include "base/channel.h"
#include "history/account_stats.h"
#include "history/saved.h"
#include "history/snippet_sync_state.h"
#include "json/value.h"

namespace talvo::history {

// Write this snapshot.
struct Save {
  std::uint64_t seq = 0;
  std::unique_ptr<Saved> snapshot;
};
// Answer once every earlier request has been handled.
struct Flush {
  base::Sender<std::monostate> reply;
};
using StorageRequest = std::variant<Save, Flush>;

// The record read at start (a new installation's when there is no file).
struct Loaded {
  Saved saved;
};
// Instead of Loaded: the sentence that says why the file can't be used.
struct LoadFailed {
  std::string sentence;
};
// The outcome of the snapshot with this seq.
struct Written {
  std::uint64_t seq = 0;
  std::optional<std::string> failure;
};
// The statistics after check_account_usage, or the sentence of a failed refresh.
struct StatsRefreshed {
  std::expected<AccountStats, std::string> result;
  std::uint64_t generation = 0;
};
// A billing page was opened (no failure) or could not be.
struct BillingPageDone {
  std::optional<std::string> failure;
  bool portal = false;
  std::uint64_t generation = 0;
};
struct SnippetsSynced {
  SnippetSyncKind kind = SnippetSyncKind::fetch;
  std::expected<api::snippet_model::SnippetSnapshot, SnippetSyncFailure> result;
  std::uint64_t generation = 0;
};
// The object that was pushed (none for a fetch) and the service's settings
// object or the failure's text in full form.
struct SettingsSynced {
  std::optional<json::Value> pushed;
  std::expected<json::Value, std::string> answer;
  std::uint64_t generation = 0;
};
using StoreEvent =
    std::variant<Loaded, LoadFailed, Written, StatsRefreshed, BillingPageDone, SnippetsSynced, SettingsSynced>;

}  // namespace talvo::history
