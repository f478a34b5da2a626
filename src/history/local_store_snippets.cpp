// The snippet operations of the local store: checking and queueing a change,
// one exchange with the service at a time, and applying its answer.

#include <algorithm>
#include <set>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/unicode_text.h"
#include "api/snippet_model/validate.h"
#include "base/detached_thread.h"
#include "base/uuid.h"
#include "history/local_store.h"
#include "history/store_workers.h"

namespace talvo::history {

using api::snippet_model::Snippet;
using api::snippet_model::SnippetsUpdate;

namespace {

// The wait after a successful exchange or a failed fetch or import: an answer applied at 100 s
// makes the next fetch due at 130 s.
constexpr std::chrono::seconds kSnippetPause{30};
constexpr const char* kImportLater =
    "Snippets saved on this device could not be added to your account yet. Talvo will try again.";

std::size_t json_size(const Snippet& snippet) {
  std::string out;
  snippet.to_json(out);
  return out.size();
}

}  // namespace

// Needs a scope, which callers check first. An account without a cache gets an empty one here.
SnippetCache& LocalStore::scope_cache() { return saved_.snippet_cache[*scope_]; }

// Accepts one change at a time and returns its number; the outcome arrives later as a
// SnippetReport carrying the same number.
std::expected<std::uint64_t, std::string> LocalStore::change_snippets(SnippetChange change) {
  if (loading_) return std::unexpected("Wait for snippets to load.");
  if (!scope_) return std::unexpected("Sign in to change snippets.");
  if (!account_service_) return std::unexpected("Snippets need the Talvo account service.");
  if (!snippets_sync_) return std::unexpected("Wait for your account to connect.");
  if (snippets_sync_->pending || snippets_sync_->in_flight) return std::unexpected("Wait for the current change to finish.");
  // A trial run whose update is thrown away: it gives the caller an error at once, while the real
  // update is built from the cache as it stands when sent.
  if (auto update = prepare_snippets_update(change, scope_cache()); !update) return std::unexpected(update.error());
  const std::uint64_t seq = ++snippet_change_seq_;
  snippets_sync_->pending = std::move(change);
  snippets_sync_->pending_seq = seq;
  // A failed first fetch may have set a pause. With a failure at 100 s and a change at 105 s, the
  // fetch goes out at 105 s instead of 130 s.
  if (!snippets_sync_->loaded && !snippets_sync_->running) snippets_sync_->next_attempt = now();
  start_snippets_sync();
  return seq;
}

std::expected<std::uint64_t, std::string> LocalStore::save_snippet(const std::optional<Snippet>& previous,
                                                                   std::string_view phrase, std::string_view text) {
  // An edit keeps the id of the snippet it replaces. White space is joined before validation, so
  // the checked phrase is the one stored.
  Snippet snippet{previous ? previous->id : base::new_uuid_v4(), api::snippet_model::join_white_space_runs(phrase),
                  std::string(text)};
  if (auto valid = api::snippet_model::validate_snippet(snippet); !valid) return std::unexpected(valid.error().message());
  return change_snippets(SnippetUpsert{std::move(snippet), previous});
}

std::expected<std::uint64_t, std::string> LocalStore::delete_snippet(const Snippet& snippet) {
  return change_snippets(SnippetDelete{snippet});
}

void LocalStore::start_snippet_worker(SnippetSyncKind kind, std::optional<SnippetsUpdate> update) {
  // Set before the thread starts, so no second exchange can begin; apply_snippets clears it.
  snippets_sync_->running = true;
  base::spawn_detached([client = account_service_->client, account = account_service_->account, kind,
                        update = std::move(update), generation = account_generation_,
                        events = events_tx_]() mutable {
    worker::snippets_sync(std::move(client), std::move(account), kind, std::move(update), generation,
                          std::move(events));
  });
}

// Picks the next exchange in a fixed order: a fetch if the cache is unloaded or dirty, then a
// pending change, then the import, then the regular fetch. The loop repeats only after a change
// was rejected, so that other work still gets its turn.
void LocalStore::start_snippets_sync() {
  if (loading_ || !scope_ || !snippets_sync_ || !account_service_) return;
  SnippetsSync& sync = *snippets_sync_;
  const Instant at = now();
  auto fetch_when_due = [&] {
    if (at >= sync.next_attempt) start_snippet_worker(SnippetSyncKind::fetch, std::nullopt);
  };
  for (;;) {
    if (sync.running) return;
    if (!sync.loaded || sync.dirty) return fetch_when_due();
    if (auto change = std::exchange(sync.pending, std::nullopt)) {
      // The cache may have been replaced by a fetch since the change was queued, so a change that
      // passed then can fail now.
      auto update = prepare_snippets_update(*change, scope_cache());
      if (!update) {
        snippet_reports_.push_back(SnippetReport{SnippetFailed{update.error()}, sync.pending_seq});
        ++revision_;
        continue;
      }
      sync.in_flight = std::move(change);
      sync.in_flight_seq = sync.pending_seq;
      return start_snippet_worker(SnippetSyncKind::change, std::move(*update));
    }
    SnippetCache& cache = scope_cache();
    if (cache.imported || at < sync.import_retry) return fetch_when_due();

    // The one-time import of the snippets earlier versions kept on this device.
    std::vector<Snippet> collected;
    for (const LegacySnippet& legacy : saved_.snippets) {
      if (legacy.scope == *scope_) collected.push_back(Snippet{legacy.id, legacy.phrase, legacy.text});
    }
    const bool any_valid = std::any_of(collected.begin(), collected.end(), [](const Snippet& s) {
      return api::snippet_model::validate_snippet(s).has_value();
    });
    if (!any_valid) {
      cache.imported = true;
      persist();
      return;
    }
    // Sorting by id gives a retry the same sequence whatever the saved order, and the import id is
    // taken before any snippet is reshaped or skipped.
    std::stable_sort(collected.begin(), collected.end(), [](const Snippet& a, const Snippet& b) { return a.id < b.id; });
    const std::string import_id = api::snippet_model::snippet_import_id(collected);

    SnippetsUpdate update{cache.revision, cache.snippets, import_id};
    std::set<std::string> ids;
    std::set<std::string> phrases;
    for (const Snippet& s : update.snippets) {
      ids.insert(s.id);
      phrases.insert(api::snippet_model::normalize_phrase(s.phrase));
    }
    std::string text;
    update.to_json(text);
    std::size_t length = text.size();
    bool appended = false;
    for (Snippet& s : collected) {
      s.phrase = api::snippet_model::join_white_space_runs(s.phrase);
      std::string words = api::snippet_model::normalize_phrase(s.phrase);
      // The extra byte counts the comma between array elements: a snippet of 99 bytes takes an
      // update of 1,000 to 1,100.
      const std::size_t size = json_size(s) + 1;
      // Snippets already in the account win over device ones with the same id or phrase. One that
      // is too long is skipped, yet a shorter one after it may still fit.
      if (!api::snippet_model::validate_snippet(s) || ids.contains(s.id) || phrases.contains(words) ||
          update.snippets.size() >= api::snippet_model::max_snippets || length + size > max_snippets_update_bytes) {
        continue;
      }
      ids.insert(s.id);
      phrases.insert(std::move(words));
      length += size;
      update.snippets.push_back(std::move(s));
      appended = true;
    }
    if (!appended) {
      cache.imported = true;
      persist();
      return;
    }
    return start_snippet_worker(SnippetSyncKind::import, std::move(update));
  }
}

// Takes the change out of flight first, so each branch below must put it back or report it, or its
// number would never be answered.
void LocalStore::apply_snippets(SnippetsSynced event) {
  if (!scope_ || !snippets_sync_) return;
  SnippetCache& cache = scope_cache();
  SnippetsSync& sync = *snippets_sync_;
  const Instant at = now();
  sync.running = false;
  std::optional<SnippetChange> in_flight = std::exchange(sync.in_flight, std::nullopt);
  if (!event.result) {
    const SnippetSyncFailure& failure = event.result.error();
    // After a failed change or any conflict the next poll fetches at once; other failures wait 30
    // seconds.
    const bool immediate = event.kind == SnippetSyncKind::change || failure.conflict;
    sync.next_attempt = immediate ? at : at + kSnippetPause;
    if (failure.conflict) sync.dirty = true;
    switch (event.kind) {
      case SnippetSyncKind::change:
        if (!failure.conflict) {
          // The answer was lost: the next fetch tells whether the change arrived.
          sync.in_flight = std::move(in_flight);
          sync.dirty = true;
        } else {
          snippet_reports_.push_back(SnippetReport{SnippetFailed{failure.text}, sync.in_flight_seq});
        }
        break;
      case SnippetSyncKind::import:
        // A conflict leaves import_retry alone, so the import is tried again right after the fetch
        // that `dirty` forces.
        if (!failure.conflict) {
          sync.import_retry = at + kSnippetPause;
          sync.message = kImportLater;
        }
        break;
      case SnippetSyncKind::fetch:
        sync.message = failure.text;
        if (in_flight) {
          snippet_reports_.push_back(SnippetReport{SnippetFailed{failure.text}, sync.in_flight_seq});
        } else if (!sync.loaded && sync.pending) {
          sync.pending.reset();
          snippet_reports_.push_back(SnippetReport{SnippetFailed{failure.text}, sync.pending_seq});
        }
        break;
    }
  } else {
    cache.revision = event.result->revision;
    cache.snippets = std::move(event.result->snippets);
    sync.loaded = true;
    sync.dirty = false;
    sync.message.reset();
    sync.next_attempt = at + kSnippetPause;
    if (event.kind == SnippetSyncKind::import) cache.imported = true;
    // A change still in flight during a fetch is one whose answer was lost; the fetched list
    // decides whether it was saved.
    if (in_flight && (event.kind == SnippetSyncKind::change || event.kind == SnippetSyncKind::fetch)) {
      auto confirmed = confirm_snippet_change(*in_flight, cache.snippets);
      if (confirmed) {
        snippet_reports_.push_back(SnippetReport{SnippetSaved{*confirmed}, sync.in_flight_seq});
      } else {
        snippet_reports_.push_back(SnippetReport{SnippetFailed{confirmed.error()}, sync.in_flight_seq});
        // The answer did not confirm the change, so the list is fetched again without the usual
        // pause.
        if (event.kind == SnippetSyncKind::change) sync.next_attempt = at;
      }
    }
    persist();
  }
  ++revision_;
}

}  // namespace talvo::history
