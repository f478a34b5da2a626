#include "history/local_store.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "api/snippet_model/unicode_text.h"
#include "base/detached_thread.h"
#include "base/fatal.h"
#include "history/storage_thread.h"
#include "history/store_workers.h"

namespace talvo::history {
namespace {

constexpr std::size_t kEntriesPerScope = 1000;
constexpr std::chrono::seconds kWaitLimit{2};
constexpr std::chrono::seconds kStatsPause{30};
constexpr std::chrono::seconds kPurchasePause{3};
constexpr std::chrono::seconds kPurchaseWait{900};

bool blank(std::string_view text) {
  for (const auto& scalar : api::snippet_model::decode_utf8(text)) {
    if (!api::snippet_model::is_white_space(scalar.value)) return false;
  }
  return true;
}

}  // namespace

bool insert_entry(Saved& saved, HistoryEntry entry) {
  if (!saved.save_history || blank(entry.text)) return false;
  const bool present = std::any_of(saved.entries.begin(), saved.entries.end(), [&](const HistoryEntry& e) {
    return e.scope == entry.scope && e.id == entry.id;
  });
  if (present) return false;
  const std::string scope = entry.scope;
  saved.entries.insert(saved.entries.begin(), std::move(entry));
  std::stable_sort(saved.entries.begin(), saved.entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.timestamp_ms > b.timestamp_ms; });
  std::size_t seen = 0;
  std::erase_if(saved.entries, [&](const HistoryEntry& e) { return e.scope == scope && ++seen > kEntriesPerScope; });
  return true;
}

bool set_unsynced_scope(Saved& saved, const std::optional<std::string>& scope) {
  if (saved.output_unsynced_scope == scope) return false;
  saved.output_unsynced_scope = scope;
  const bool dropped = !saved.output_unsynced.empty();
  saved.output_unsynced.clear();
  return dropped;
}

LocalStore::LocalStore(base::Sender<StoreEvent> events_tx, base::Sender<StorageRequest> storage_tx,
                       base::Receiver<StoreEvent> events_rx)
    : events_tx_(std::move(events_tx)), storage_tx_(std::move(storage_tx)), events_rx_(std::move(events_rx)) {
  copy_current_settings(saved_);
}

void LocalStore::copy_current_settings(const Saved& from) {
  shortcut_ = from.shortcut;
  microphone_ = from.microphone;
  lower_level_ = from.lower_level;
  output_ = from.output;
  save_history_ = from.save_history;
  sounds_ = from.sounds;
  setup_ = from.setup;
  learn_corrections_ = from.learn_corrections;
  theme_ = from.theme;
  dictation_audio_ = from.dictation_audio;
}

void LocalStore::update_settings(const std::function<void(Saved&)>& change) {
  const Progress setup_before = saved_.setup;
  change(saved_);
  // After a kept file the progress in use is not the record's: keep it unless
  // this change is to the progress itself.
  const Progress setup = saved_.setup == setup_before ? setup_ : saved_.setup;
  copy_current_settings(saved_);
  setup_ = setup;
  persist();
  ++revision_;
}

void LocalStore::show_theme(Theme theme) {
  theme_ = theme;
  ++revision_;
}

LocalStore LocalStore::start() {
  auto [events_tx, events_rx] = base::channel<StoreEvent>();
  auto [storage_tx, storage_rx] = base::channel<StorageRequest>();
  base::spawn_detached([requests = std::move(storage_rx), events = events_tx]() mutable {
    run_storage_thread(std::move(requests), std::move(events));
  });
  return LocalStore(std::move(events_tx), std::move(storage_tx), std::move(events_rx));
}

LocalStore LocalStore::start_at(std::optional<std::filesystem::path> history_path) {
  auto [events_tx, events_rx] = base::channel<StoreEvent>();
  auto [storage_tx, storage_rx] = base::channel<StorageRequest>();
  base::spawn_detached([path = std::move(history_path), requests = std::move(storage_rx), events = events_tx]() mutable {
    run_storage_thread_at(std::move(path), std::move(requests), std::move(events));
  });
  return LocalStore(std::move(events_tx), std::move(storage_tx), std::move(events_rx));
}

void LocalStore::settle() {
  const auto start = std::chrono::steady_clock::now();
  while (loading_ && std::chrono::steady_clock::now() - start < kWaitLimit) {
    poll();
    if (!loading_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void LocalStore::flush() {
  auto [reply_tx, reply_rx] = base::channel<std::monostate>();
  if (!storage_tx_.send(Flush{std::move(reply_tx)})) return;
  (void)reply_rx.recv_for(kWaitLimit);
}

void LocalStore::persist() {
  if (!loaded_) return;  // nothing may overwrite a file before it was read, or a kept file
  const std::uint64_t seq = ++persist_seq_;
  if (!storage_tx_.send(Save{seq, std::make_unique<Saved>(saved_)})) {
    notice_ = "Local storage stopped. New changes are in memory only.";
  }
}

void LocalStore::set_scope(std::optional<std::string> scope) {
  if (scope == scope_) return;
  scope_ = std::move(scope);
  stats_.reset();
  ++stats_generation_;
  stats_error_.reset();
  billing_ = billing::Idle{};
  account_service_.reset();
  snippets_sync_.reset();
  settings_sync_.due.reset();
  ++account_generation_;
  ++revision_;
}

void LocalStore::set_account_service(std::shared_ptr<AccountApi> client, std::optional<std::string> account) {
  if (!client || !scope_) return;
  const Instant at = now();
  if (!account_service_) {
    account_service_ = AccountService{client, account};
    SnippetsSync sync;
    sync.next_attempt = at;
    sync.import_retry = at;
    snippets_sync_ = std::move(sync);
    settings_sync_.due = at;
    settings_sync_.running = false;
    ++revision_;
  }
  if (!stats_) {
    StatsState state;
    state.account = std::move(account);
    state.next_refresh = at;
    state.client = std::move(client);
    stats_ = std::move(state);
  }
}

void LocalStore::add_entry(FinishedDictation d) {
  if (!scope_) return;  // nothing is recorded while signed out
  HistoryEntry entry{std::move(d.request_id), d.timestamp_ms, d.duration_ms, std::move(d.text), *scope_,
                     d.words,                 std::move(d.heard), std::move(d.rules), false};
  if (stats_) {
    stats_->dirty = true;
    stats_->next_refresh = now();
  }
  if (loading_) {
    pending_entries_.push_back(std::move(entry));
    return;
  }
  if (insert_entry(saved_, std::move(entry))) {
    persist();
    ++revision_;
  }
}

void LocalStore::set_reported(const std::string& id, bool reported) {
  if (!scope_) return;
  auto found = std::find_if(saved_.entries.begin(), saved_.entries.end(),
                            [&](const HistoryEntry& e) { return e.id == id && e.scope == *scope_; });
  if (found == saved_.entries.end() || found->reported == reported) return;
  found->reported = reported;
  persist();
  ++revision_;
}

void LocalStore::set_output(const OutputSettings& output) {
  if (loading_ || output == output_) return;
  set_unsynced_scope(saved_, scope_);
  settings_sync::changed_output_keys(saved_.output_unsynced, output_, output);
  output_ = output;
  saved_.output = output;
  if (settings_sync_.due) settings_sync_.due = now();
  persist();
  ++revision_;
}

void LocalStore::set_shortcut(const shortcut::Shortcut& shortcut) {
  if (loading_ || shortcut == shortcut_) return;
  shortcut_ = shortcut;
  saved_.shortcut = shortcut;
  persist();
  ++revision_;
}

void LocalStore::set_microphone(const std::optional<audio::InputDevice>& microphone) {
  if (loading_ || microphone == microphone_) return;
  microphone_ = microphone;
  saved_.microphone = microphone;
  persist();
  ++revision_;
}

void LocalStore::dismiss_correction(std::string_view text) {
  std::string lowered = api::snippet_model::to_lower(text);
  auto& list = saved_.dismissed_corrections;
  if (std::find(list.begin(), list.end(), lowered) != list.end()) return;
  list.push_back(std::move(lowered));
  persist();
}

std::optional<AccountStats> LocalStore::account_stats() const {
  if (!stats_) return std::nullopt;
  return stats_->latest;
}

void LocalStore::poll() {
  for (;;) {
    auto event = events_rx_.try_recv();
    if (!event) break;
    apply(std::move(*event));
  }
  if (auto* waiting = std::get_if<billing::AwaitingPurchase>(&billing_); waiting && now() >= waiting->until) {
    billing_ = billing::Idle{};
    ++revision_;
  }
  start_stats_refresh();
  start_snippets_sync();
  start_settings_push();
}

std::optional<Instant> LocalStore::next_due() const {
  const Instant at = now();
  std::optional<Instant> due;
  const auto consider = [&](Instant t) {
    if (t > at && (!due || t < *due)) due = t;
  };
  if (stats_ && !stats_->in_flight) consider(stats_->next_refresh);
  if (snippets_sync_ && !snippets_sync_->running) {
    consider(snippets_sync_->next_attempt);
    consider(snippets_sync_->import_retry);
  }
  if (settings_sync_.due && !settings_sync_.running) consider(*settings_sync_.due);
  if (const auto* waiting = std::get_if<billing::AwaitingPurchase>(&billing_)) consider(waiting->until);
  return due;
}

void LocalStore::apply(StoreEvent event) {
  std::visit(
      [this](auto&& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Loaded>) {
          apply_loaded(std::move(e.saved));
        } else if constexpr (std::is_same_v<E, LoadFailed>) {
          loading_ = false;
          notice_ = std::move(e.sentence);
          // Onboarding must not start over over a file that was kept.
          setup_ = Progress{SetupStatus::complete, SetupStep::account, false, false, false};
          apply_pending_entries();
        } else if constexpr (std::is_same_v<E, Written>) {
          if (e.seq != persist_seq_) return;  // an answer to an older snapshot
          notice_ = std::move(e.failure);
          ++revision_;
        } else if constexpr (std::is_same_v<E, StatsRefreshed>) {
          if (e.generation == stats_generation_) apply_stats(std::move(e));
        } else if constexpr (std::is_same_v<E, BillingPageDone>) {
          if (e.generation == stats_generation_) apply_billing(std::move(e));
        } else if constexpr (std::is_same_v<E, SnippetsSynced>) {
          if (e.generation == account_generation_) apply_snippets(std::move(e));
        } else if constexpr (std::is_same_v<E, SettingsSynced>) {
          if (e.generation == account_generation_ && settings_sync_.due) apply_settings(std::move(e));
        }
      },
      std::move(event));
}

void LocalStore::apply_loaded(Saved saved) {
  loading_ = false;
  copy_current_settings(saved);
  saved_ = std::move(saved);
  loaded_ = true;
  apply_pending_entries();
}

void LocalStore::apply_pending_entries() {
  std::vector<HistoryEntry> pending = std::move(pending_entries_);
  pending_entries_.clear();
  if (!pending.empty()) {
    for (HistoryEntry& entry : pending) insert_entry(saved_, std::move(entry));
    persist();
  }
  ++revision_;
}

void LocalStore::apply_settings(SettingsSynced event) {
  if (!event.answer) std::fprintf(stderr, "Settings sync failed: %s\n", event.answer.error().c_str());
  std::vector<std::string> unsynced = saved_.output_unsynced;
  OutputSettings merged = settings_sync::merge_synced_settings(settings_sync_, now(), event.pushed, event.answer,
                                                               output_, unsynced);
  if (merged == output_ && unsynced == saved_.output_unsynced) return;
  output_ = merged;
  saved_.output = std::move(merged);
  saved_.output_unsynced = std::move(unsynced);
  persist();
  ++revision_;
}

void LocalStore::start_settings_push() {
  if (loading_ || !settings_sync_.due) return;
  if (set_unsynced_scope(saved_, scope_)) persist();
  if (!settings_sync_.due || !account_service_) return;
  auto exchange = settings_sync::settings_push_body(settings_sync_, now(), output_, saved_.output_unsynced);
  if (!exchange) return;
  base::spawn_detached([client = account_service_->client, account = account_service_->account,
                        push = std::move(exchange->push), generation = account_generation_,
                        events = events_tx_]() mutable {
    worker::settings_sync(std::move(client), std::move(account), std::move(push), generation, std::move(events));
  });
}

void LocalStore::start_stats_refresh() {
  if (loading_ || !stats_ || stats_->in_flight || now() < stats_->next_refresh) return;
  std::vector<WordCount> backfill;
  if (!stats_->loaded && scope_) backfill = stats_backfill(saved_.entries, *scope_);
  stats_->in_flight = true;
  stats_->dirty = false;
  base::spawn_detached([client = stats_->client, account = stats_->account, backfill = std::move(backfill),
                        generation = stats_generation_, events = events_tx_]() mutable {
    worker::account_stats(std::move(client), std::move(account), std::move(backfill), generation, std::move(events));
  });
}

void LocalStore::apply_stats(StatsRefreshed event) {
  if (!stats_) return;
  stats_->in_flight = false;
  const bool awaiting = std::holds_alternative<billing::AwaitingPurchase>(billing_);
  stats_->next_refresh = now() + (stats_->dirty ? std::chrono::seconds(0) : awaiting ? kPurchasePause : kStatsPause);
  if (!event.result) {
    stats_error_ = std::move(event.result.error());
  } else {
    const auto& quota = event.result->quota;
    if (awaiting && quota && quota->plan == Plan::unlimited) billing_ = billing::Idle{};
    stats_->latest = std::move(*event.result);
    stats_->loaded = true;
    stats_error_.reset();
  }
  ++revision_;
}

void LocalStore::apply_billing(BillingPageDone event) {
  if (event.failure) {
    billing_ = billing::Failed{std::move(*event.failure)};
  } else if (event.portal) {
    billing_ = billing::Idle{};
  } else {
    billing_ = billing::AwaitingPurchase{now() + kPurchaseWait};
  }
  if (stats_) stats_->next_refresh = now();
  ++revision_;
}

}  // namespace talvo::history
