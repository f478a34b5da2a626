#pragma once
// The three decisions of keeping the output settings in step with the account:
// which keys a local change marks, what an exchange sends, and what a finished
// exchange changes. Pure: the local store runs them on the UI thread and only
// the request itself runs on a worker.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "history/records/output_settings.h"
#include "json/value.h"

namespace talvo::settings_sync {

using Instant = std::chrono::steady_clock::time_point;

// The pause after every finished exchange.
inline constexpr std::chrono::seconds exchange_pause{30};

struct SettingsSync {
  std::optional<Instant> due;  // none while there is no account service
  bool running = false;
};

// What an exchange does: fetch (no object) or push the object.
struct Exchange {
  std::optional<json::Value> push;
};

// Appends to `unsynced` every key whose value differs between the two, once.
void changed_output_keys(std::vector<std::string>& unsynced, const history::OutputSettings& old_output,
                         const history::OutputSettings& new_output);

// None while an exchange runs or before `due`; otherwise marks it running.
std::optional<Exchange> settings_push_body(SettingsSync& sync, Instant now, const history::OutputSettings& current,
                                           const std::vector<std::string>& unsynced);

// The settings to use after an exchange ended with `outcome` (the service's
// object, or the failure's text).
history::OutputSettings merge_synced_settings(SettingsSync& sync, Instant now,
                                              const std::optional<json::Value>& pushed,
                                              const std::expected<json::Value, std::string>& outcome,
                                              const history::OutputSettings& current,
                                              std::vector<std::string>& unsynced);

}  // namespace talvo::settings_sync
