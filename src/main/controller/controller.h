#pragma once
// The dictation controller. It lives on the UI thread and drives one
// dictation at a time: shortcut events become recordings, recordings go to
// streaming workers, transcripts come back through the rules into the paste
// queue. It also holds the sign-in state, the notice and the setup session.
// Worker threads never touch it; they report through its channels, which
// ask the UI thread for a turn through the application handle, and poll()
// drains them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "auth/cancel_flag.h"
#include "base/channel.h"
#include "corrections/correction_watch.h"
#include "history/local_store.h"
#include "kelp/windows/overlay/status.h"
#include "latency/log.h"
#include "main/controller/app_handle.h"
#include "main/controller/types.h"
#include "main_window/timed_work.h"
#include "base/owned_threads.h"
#include "paste/paste_queue.h"
#include "shortcut/hotkey_event.h"
#include "shortcut/hotkey_listener.h"
#include "sounds/cue.h"
#include "tray/tray_menu.h"

namespace talvo::main::controller {

// What application assembly hands the controller.
struct ControllerParts {
  base::Sender<sounds::CueKind> cue_sender;
  base::Receiver<shortcut::HotkeyEvent> hotkey_events;
  shortcut::HotkeyListener hotkey_listener;
  corrections::CorrectionWatch correction_watch;
  latency::LatencyLog latency;
  std::shared_ptr<history::LocalStore> store;
  kelp::windows::AppHandle app;
};

class Controller {
 public:
  explicit Controller(ControllerParts parts);
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;
  // Ends a recording still open and waits for the workers, their requests stopped.
  ~Controller();

  // Dictation.
  void init_api_client();
  void press(std::uint32_t target, bool in_app);
  void finish_recording(Instant released_at);
  void cancel_dictation();
  void start_upload(RecordingJob job);

  // The per-frame pump.
  void poll();
  void show_main_window();
  void quit();

  // Sign-in and the pill's buttons.
  // What a scene of the tooling or the playground starts from: waits for the
  // stored records to load and for the service client to start and read the
  // stored sign-in, however long they take, then applies the account scope
  // they come to.
  void settle();
  void begin_sign_in();
  void sign_out();
  void pill_action(PillAction action);

  // Setup and settings.
  std::expected<void, base::Error> begin_setup(SetupStep step);
  void set_setup_step(SetupStep step);
  void start_mic_check(std::optional<audio::InputDevice> device);
  void stop_mic_check();
  void set_practice_state(PracticeState state);
  void reset_practice();
  void restart_setup();
  void end_setup();
  std::optional<SetupSnapshot> setup_snapshot() const;
  std::expected<void, base::Error> set_shortcut(shortcut::Shortcut shortcut);
  // Stores the setup progress when it differs from the stored one.
  void write_progress(const history::Progress& progress);
  // What the main window's setup view asks (the setup part of the window's asks).
  void apply_setup_ask(main_window::Ask what, std::uint8_t value);
  void add_spelling();
  void dismiss_suggestion();
  void reset_correction_watch();

  // Applies a message posted through the application handle.
  void apply_message(ControllerMessage message);

  // Recording, Writing, a kept job, an uncopied NotPasted, or queued pastes.
  bool dictation_busy() const;
  // Whether poll() has timed work to do (a recording, a retry, a display that
  // fades, the paste queue, setup's microphone check), so the loop must keep polling every tick;
  // otherwise only a wake through the application handle can change anything.
  bool wants_tick() const;
  // What a loop polls for without a wake: every tick while `wants_tick`,
  // else at the store's next timed job.
  main_window::TimedWork timed_work() const;

  // Fields, read directly by the views.
  base::Sender<sounds::CueKind> cue_sender;
  base::Receiver<shortcut::HotkeyEvent> hotkey_events;
  shortcut::HotkeyListener hotkey_listener;
  base::Receiver<UploadResult> results;
  base::Sender<UploadResult> results_sender;
  base::Sender<corrections::WatchRequest> correction_watch;
  base::Receiver<corrections::CorrectionEvent> corrections;
  latency::LatencyLog latency;
  base::Receiver<AccountEvent> account_events;
  base::Sender<AccountEvent> account_sender;
  // Nothing attaches a controller of other programs' audio on Linux, so every
  // request to it is skipped.
  bool audio_control = false;
  std::optional<base::Sender<RecordingFinished>> stream_job_sender;
  std::optional<RecordingJob> pending_job;
  paste::PasteQueue paste_queue;
  std::deque<corrections::CorrectionSuggestion> suggestions;
  std::optional<tray::TrayMenu> tray;
  std::optional<SetupSession> setup;
  // The setup requests that failed, for the window; numbered so it applies each once.
  main_window::SetupAnswers setup_answers;
  std::uint64_t setup_answer_seq = 0;
  std::optional<std::string> last_transcript;
  std::optional<corrections::CorrectionSuggestion> suggestion;
  Instant suggestion_shown_at{};
  std::optional<std::string> account_id;
  std::optional<std::string> recording_account;
  std::optional<Notice> notice;
  std::optional<std::string> reported_store_notice;  // the store's notice last written to standard error
  std::optional<std::string> update_ready;
  std::optional<shortcut::Shortcut> applied_shortcut;  // none while pending
  DictationPhase phase = phase::Idle{};
  std::shared_ptr<history::LocalStore> store;
  kelp::windows::AppHandle app;
  // The pill overlay's shared state, once application assembly made the pill:
  // a press asks its host for a step at once.
  std::shared_ptr<kelp::windows::overlay::OverlayStatus> pill;
  std::optional<audio::Microphone> microphone;
  SharedClient client;
  std::uint64_t polls = 0;
  std::optional<auth::CancelFlag> sign_in_cancel;
  std::uint64_t sign_in_attempt = 0;
  std::uint32_t paste_target = 0;
  bool tray_tried = false;
  bool window_focused = false;
  bool key_capture = false;
  bool window_shown = false;
  bool client_starting = false;
  bool awaiting_result = false;
  base::Uuid awaited_request{};
  bool signing_out = false;
  bool restart_requested = false;
  std::optional<bool> started_in_app;
  AuthState auth = AuthState::Starting;

  // How many times the main window was asked to show; the window joins later.
  std::uint64_t main_window_requests = 0;
  // What the main window's pages asked for came to; the window reads it in the facts.
  main_window::PageAnswers page_answers;

  // The workers that talk to the service or write files; the service client
  // built by init_api_client() stops its requests when they stop.
  base::OwnedThreads workers{"talvo-worker"};

 private:
  using ResultsChannel = std::pair<base::Sender<UploadResult>, base::Receiver<UploadResult>>;
  using AccountChannel = std::pair<base::Sender<AccountEvent>, base::Receiver<AccountEvent>>;
  Controller(ControllerParts parts, ResultsChannel results_channel, AccountChannel account_channel);

  // Asks the UI thread for a poll from a worker's thread when a value waits in one of the channels.
  std::function<void()> waker() const;
  // Each message the pill will show is also written to standard error.
  void show_notice(Notice shown);
  void set_notice(std::string message, NoticeKind kind);
  void fail(std::string message);
  void not_pasted(std::string reason);
  void report_store_notice();
  void cue(sounds::CueKind kind);
  // Drops the pill's pending display change (a first show stays) and wakes its host.
  void wake_pill();
  bool setup_at_try_it() const;
  void set_practice(PracticeState state);
  void handle_hotkey(shortcut::HotkeyEvent event);
  void handle_account(AccountEvent event);
  void handle_result(UploadResult result);
  void handle_transcript(RecordingJob job, latency::LatencyAttempt sample, transcription::Transcript transcript);
  void handle_upload_error(RecordingJob job, const base::Error& error);
  void paste_step();
  void poll_setup();

  // The steps of poll(), in their order; those that return a bool say whether
  // the sign-in or the settings may have changed the account scope.
  enum class TrayOutcome : std::uint8_t { Running, Quitting };
  void build_tray_once();
  bool apply_saved_shortcut();
  void take_correction_pairs();
  TrayOutcome take_tray_action(bool busy);
  bool follow_update_state(bool busy);
  bool take_hotkey_events();
  bool take_account_events();
  void watch_recording();
  void take_results();
  void retry_when_due();
  void expire_failure();
  void expire_notice();
  void expire_suggestion();
  void show_next_suggestion();
  void show_window_first_time();
  void sign_out_locally();
  void apply_scope();
  void tell_latency_target();
  bool signed_in_or_starting() const { return auth == AuthState::Starting || auth == AuthState::SignedIn; }
};

}  // namespace talvo::main::controller
