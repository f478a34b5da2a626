#pragma once
// A change the user makes to the account's snippets, the state of the store's
// exchanges with the service about them, and the outcome the Snippets page reads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/snippet_model/snippet.h"
#include "api/snippet_model/snippet_json.h"
#include "history/snippet_cache.h"

namespace talvo::history {

using Instant = std::chrono::steady_clock::time_point;

struct SnippetUpsert {
  api::snippet_model::Snippet new_snippet;
  std::optional<api::snippet_model::Snippet> previous;  // as the user saw it; none for a new snippet
  bool operator==(const SnippetUpsert&) const = default;
};
struct SnippetDelete {
  api::snippet_model::Snippet snippet;  // as the user saw it
  bool operator==(const SnippetDelete&) const = default;
};
using SnippetChange = std::variant<SnippetUpsert, SnippetDelete>;

struct SnippetsSync {
  std::optional<std::string> message;
  std::uint64_t pending_seq = 0;
  std::optional<SnippetChange> pending;
  std::uint64_t in_flight_seq = 0;
  std::optional<SnippetChange> in_flight;
  Instant next_attempt;
  Instant import_retry;
  bool running = false;
  bool loaded = false;
  bool dirty = false;  // the cache is known to be stale: fetch before sending
};

struct SnippetSaved {
  std::string id;
  bool operator==(const SnippetSaved&) const = default;
};
struct SnippetFailed {
  std::string sentence;
  bool operator==(const SnippetFailed&) const = default;
};
struct SnippetReport {
  std::variant<SnippetSaved, SnippetFailed> outcome;
  std::uint64_t seq = 0;
  bool operator==(const SnippetReport&) const = default;
};

enum class SnippetSyncKind : std::uint8_t { fetch, import, change };

struct SnippetSyncFailure {
  std::string text;  // the error in full form
  bool conflict = false;
};

inline constexpr std::size_t max_snippets_update_bytes = 2097152;
inline constexpr const char* snippet_changed_elsewhere =
    "This snippet changed on another device. Review the latest version, then try again.";
inline constexpr const char* snippets_too_large =
    "Snippets can total at most 2 MB. Shorten or delete a snippet, then try again.";

// The whole set as it will be after `change`, checked against the cache.
std::expected<api::snippet_model::SnippetsUpdate, std::string> prepare_snippets_update(const SnippetChange& change,
                                                                                       const SnippetCache& cache);

// The id of the changed snippet when `snippets` shows the change, else the sentence.
std::expected<std::string, std::string> confirm_snippet_change(
    const SnippetChange& change, const std::vector<api::snippet_model::Snippet>& snippets);

}  // namespace talvo::history
