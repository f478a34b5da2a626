#pragma once
// The application's whole local state on the UI thread: the saved record with
// its settings, history and snippet cache, and what lives only while the
// application runs (the account scope, the link to the account service, the
// exchanges with it, the current notice). Other threads reach it only through
// its event channel, which poll() drains once per frame.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "history/records/account_api.h"
#include "history/account_stats.h"
#include "history/records/billing_kind.h"
#include "history/saved.h"
#include "history/snippet_sync_state.h"
#include "history/storage_messages.h"
#include "settings_sync/settings_sync.h"

namespace talvo::history {

struct AccountService {
  std::shared_ptr<AccountApi> client;
  std::optional<std::string> account;
};

// What a finished dictation leaves in the history.
struct FinishedDictation {
  std::string request_id;
  std::int64_t timestamp_ms = 0;
  std::uint64_t duration_ms = 0;
  std::string text;
  std::uint64_t words = 0;
  std::optional<std::string> heard;
  std::vector<std::string> rules;
};

class LocalStore {
 public:
  using Clock = std::function<Instant()>;

  // Starts the storage thread on history.json in the data folder.
  static LocalStore start();
  // The same for a given history path (none: no data folder).
  static LocalStore start_at(std::optional<std::filesystem::path> history_path);

  LocalStore(LocalStore&&) = default;
  LocalStore& operator=(LocalStore&&) = default;

  // Applies every waiting event, then starts the background work that is due.
  void poll();
  // For a loop that sleeps between polls: `wake` runs on the sending thread
  // whenever an event starts waiting for poll().
  void set_waker(std::function<void()> wake) { events_rx_.on_send(std::move(wake)); }
  // The earliest instant still ahead at which poll() has timed work to start
  // (a refresh, a sync, the end of the wait for a purchase); none when only
  // an event can start anything.
  std::optional<Instant> next_due() const;
  // Polls until the saved state arrived, for at most 2 seconds.
  void settle();
  // Waits at most 2 seconds for the storage thread to handle every earlier snapshot.
  void flush();
  // Hands a copy of the saved record to the storage thread (once loaded).
  void persist();

  void set_scope(std::optional<std::string> scope);
  void set_account_service(std::shared_ptr<AccountApi> client, std::optional<std::string> account);
  std::optional<AccountService> account_service() const { return account_service_; }

  void add_entry(FinishedDictation dictation);
  void set_reported(const std::string& id, bool reported);
  void set_output(const OutputSettings& output);
  void set_shortcut(const shortcut::Shortcut& shortcut);
  void set_microphone(const std::optional<audio::InputDevice>& microphone);
  void dismiss_correction(std::string_view text);
  // For the pages that own the other settings (theme, save_history, sounds,
  // lower_level, dictation_audio, learn_corrections, setup): `change` edits
  // the saved record, the current values follow it, and it is written.
  void update_settings(const std::function<void(Saved&)>& change);
  // Shows the records in `theme` until the settings next change, without
  // writing it: the look a scene of the tooling or the playground asks for.
  void show_theme(Theme theme);

  // Snippets of the current account; the result is the change's number.
  std::expected<std::uint64_t, std::string> change_snippets(SnippetChange change);
  std::expected<std::uint64_t, std::string> save_snippet(const std::optional<api::snippet_model::Snippet>& previous,
                                                         std::string_view phrase, std::string_view text);
  std::expected<std::uint64_t, std::string> delete_snippet(const api::snippet_model::Snippet& snippet);

  std::optional<AccountStats> account_stats() const;
  // Asks the service for the billing page on a worker and opens it in the
  // browser; nothing while no account service is set or a request runs.
  void open_billing_page(BillingKind kind);
  // The user gave up on a checkout: waiting for it ends (Idle) without a word
  // to the service; any other billing state stays as it is.
  void cancel_checkout();

  // For workers started from outside the store (the billing page): where
  // they report, and the generation their answer must carry.
  base::Sender<StoreEvent> event_sender() const { return events_tx_; }
  std::uint64_t stats_generation() const { return stats_generation_; }
  std::uint64_t account_generation() const { return account_generation_; }

  // The monotonic clock the store's timing reads; tests move it by hand.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  const Saved& saved() const { return saved_; }
  const OutputSettings& output() const { return output_; }
  const shortcut::Shortcut& shortcut() const { return shortcut_; }
  const std::optional<audio::InputDevice>& microphone() const { return microphone_; }
  const Progress& setup() const { return setup_; }
  bool save_history() const { return save_history_; }
  Theme theme() const { return theme_; }
  float lower_level() const { return lower_level_; }
  DictationAudio dictation_audio() const { return dictation_audio_; }
  const sounds::Settings& sounds() const { return sounds_; }
  bool learn_corrections() const { return learn_corrections_; }
  const std::optional<std::string>& scope() const { return scope_; }
  const std::optional<std::string>& notice() const { return notice_; }
  const std::optional<std::string>& stats_error() const { return stats_error_; }
  const std::optional<StatsState>& stats() const { return stats_; }
  const BillingState& billing() const { return billing_; }
  const std::optional<SnippetsSync>& snippets_sync() const { return snippets_sync_; }
  const std::vector<SnippetReport>& snippet_reports() const { return snippet_reports_; }
  const settings_sync::SettingsSync& settings_sync() const { return settings_sync_; }
  bool loading() const { return loading_; }
  bool loaded() const { return loaded_; }
  std::uint64_t revision() const { return revision_; }
  std::uint64_t persist_seq() const { return persist_seq_; }

 private:
  LocalStore(base::Sender<StoreEvent> events_tx, base::Sender<StorageRequest> storage_tx,
             base::Receiver<StoreEvent> events_rx);

  Instant now() const { return clock_(); }
  void copy_current_settings(const Saved& from);
  void apply(StoreEvent event);
  void apply_loaded(Saved saved);
  void apply_pending_entries();
  void apply_stats(StatsRefreshed event);
  void apply_billing(BillingPageDone event);
  void apply_snippets(SnippetsSynced event);
  void apply_settings(SettingsSynced event);
  void start_stats_refresh();
  void start_settings_push();
  void start_snippets_sync();
  void start_snippet_worker(SnippetSyncKind kind, std::optional<api::snippet_model::SnippetsUpdate> update);
  SnippetCache& scope_cache();

  base::Sender<StoreEvent> events_tx_;
  base::Sender<StorageRequest> storage_tx_;
  base::Receiver<StoreEvent> events_rx_;

  Saved saved_ = Saved::new_installation();

  shortcut::Shortcut shortcut_;
  std::optional<audio::InputDevice> microphone_;
  float lower_level_ = 0.2f;
  OutputSettings output_;
  bool save_history_ = true;
  sounds::Settings sounds_;
  Progress setup_;
  bool learn_corrections_ = true;
  Theme theme_ = Theme::light;
  DictationAudio dictation_audio_ = DictationAudio::do_nothing;

  std::optional<std::string> scope_;
  std::optional<AccountService> account_service_;

  std::optional<StatsState> stats_;
  std::optional<std::string> stats_error_;
  BillingState billing_ = billing::Idle{};
  std::optional<SnippetsSync> snippets_sync_;
  std::vector<SnippetReport> snippet_reports_;
  settings_sync::SettingsSync settings_sync_;

  std::vector<HistoryEntry> pending_entries_;
  std::optional<std::string> notice_;
  bool loading_ = true;
  bool loaded_ = false;

  std::uint64_t stats_generation_ = 0;
  std::uint64_t account_generation_ = 0;
  std::uint64_t snippet_change_seq_ = 0;
  std::uint64_t persist_seq_ = 0;
  std::uint64_t revision_ = 0;

  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

// Saved::insert_entry: adds the entry unless history is off, its text is blank
// or it is already there; keeps at most 1,000 entries per scope, newest first.
bool insert_entry(Saved& saved, HistoryEntry entry);
// Saved::set_unsynced_scope: ties the unsynced keys to `scope`; true when
// keys of another scope were dropped.
bool set_unsynced_scope(Saved& saved, const std::optional<std::string>& scope);

}  // namespace talvo::history
