// The controller's per-frame pump, as the list of its steps: drain every
// worker channel without blocking, end over-long recordings, schedule
// retries, run one paste step and let timed displays expire.
#include <algorithm>
#include <cstdio>

#include "api/snippet_model/unicode_text.h"
#include "audio/capture_ahead.h"
#include "main/controller/controller.h"
#include "main/controller/workers.h"
#include "updates/updates.h"

namespace talvo::main::controller {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestRecording = 120s;
constexpr auto kFailureShown = 3300ms;
constexpr auto kSuggestionShown = 10300ms;

}  // namespace

void Controller::poll() {
  bool changed = polls == 0;
  build_tray_once();
  store->poll();
  audio::aim_capture_ahead(store->microphone());
  ++polls;
  report_store_notice();
  changed |= apply_saved_shortcut();
  take_correction_pairs();
  const bool busy = dictation_busy();
  if (take_tray_action(busy) == TrayOutcome::Quitting) return;
  changed |= follow_update_state(busy);
  changed |= take_hotkey_events();
  changed |= take_account_events();
  if (changed) apply_scope();
  tell_latency_target();
  watch_recording();
  poll_setup();
  take_results();
  retry_when_due();
  if (!signing_out && signed_in_or_starting()) paste_step();
  expire_failure();
  expire_notice();
  expire_suggestion();
  show_next_suggestion();
  show_window_first_time();
}

// The tray, built once; without it the main window keeps the application reachable.
void Controller::build_tray_once() {
  if (tray_tried) return;
  tray_tried = true;
  auto built = tray::TrayMenu::build();
  if (built) {
    tray = std::move(*built);
    return;
  }
  // The line with the causes stands for the notice's shorter sentence.
  std::fprintf(stderr, "Could not add the tray icon: %s\n", built.error().full().c_str());
  notice = Notice::make("Could not add the tray icon.", NoticeKind::Error);
  show_main_window();
}

// The saved shortcut, once the settings have loaded.
bool Controller::apply_saved_shortcut() {
  if (applied_shortcut || store->loading()) return false;
  const shortcut::Shortcut saved = store->shortcut();
  bool changed = false;
  if (auto rebound = shortcut::rebind_push_to_talk(hotkey_listener, saved); !rebound) {
    show_notice(Notice::from_error(rebound.error(), NoticeKind::Error));
    changed = true;
  }
  applied_shortcut = saved;
  return changed;
}

// Correction pairs, less the dismissed spellings, go to the dictionary check.
void Controller::take_correction_pairs() {
  while (auto event = corrections.try_recv()) {
    if (!store->learn_corrections()) continue;
    std::vector<corrections::CorrectionSuggestion> pairs = std::move(*event);
    const auto& dismissed = store->saved().dismissed_corrections;
    std::erase_if(pairs, [&](const corrections::CorrectionSuggestion& p) {
      const std::string lowered = api::snippet_model::to_lower(p.corrected);
      return std::find(dismissed.begin(), dismissed.end(), lowered) != dismissed.end();
    });
    if (pairs.empty()) continue;
    if (auto link = store->account_service()) start_suggestion_check(workers, std::move(pairs), std::move(*link), app);
  }
}

// The tray's events, drained into one action at a time until none is left.
Controller::TrayOutcome Controller::take_tray_action(bool busy) {
  if (!tray) return TrayOutcome::Running;
  while (const auto action = tray::poll_tray_menu_events()) {
    switch (*action) {
      case tray::TrayAction::Open:
        show_main_window();
        break;
      case tray::TrayAction::Quit:
        quit();
        return TrayOutcome::Quitting;
      case tray::TrayAction::Restart:
        if (update_ready && !busy) {
          restart_requested = true;
          quit();
          return TrayOutcome::Quitting;
        }
        break;
    }
  }
  return TrayOutcome::Running;
}

// A downloaded update, shown in the tray.
bool Controller::follow_update_state(bool busy) {
  bool changed = false;
  if (auto waiting = updates::pending_update_version(); waiting != update_ready) {
    update_ready = std::move(waiting);
    changed = true;
  }
  if (tray) {
    tray->update(update_ready ? std::optional<tray::ReadyUpdate>(tray::ReadyUpdate{*update_ready, busy})
                              : std::nullopt);
  }
  return changed;
}

bool Controller::take_hotkey_events() {
  bool changed = false;
  while (auto event = hotkey_events.try_recv()) {
    changed = true;
    handle_hotkey(std::move(*event));
  }
  return changed;
}

bool Controller::take_account_events() {
  bool changed = false;
  while (auto event = account_events.try_recv()) {
    changed = true;
    handle_account(std::move(*event));
  }
  return changed;
}

// A recording ends at its longest length, or fails with its microphone.
void Controller::watch_recording() {
  if (!microphone) return;
  const auto failure = microphone->recorder()->check_running();
  if (!failure) {
    if (microphone->duration() >= kLongestRecording) finish_recording(MonoClock::now());
    return;
  }
  const std::string text = *failure;
  cancel_dictation();
  cue(sounds::CueKind::Error);
  set_practice(practice::Failed{text});
  fail(text);
}

void Controller::take_results() {
  while (auto result = results.try_recv()) handle_result(std::move(*result));
}

void Controller::retry_when_due() {
  if (!pending_job || !pending_job->retry_at || *pending_job->retry_at > MonoClock::now()) return;
  if (!signed_in_or_starting() || signing_out) return;
  RecordingJob job = std::move(*pending_job);
  pending_job.reset();
  start_upload(std::move(job));
}

// A failure without a kept job fades after its display time.
void Controller::expire_failure() {
  const auto* failed = std::get_if<phase::Failed>(&phase);
  if (!failed || pending_job || MonoClock::now() - failed->since < kFailureShown) return;
  if (!setup) cancel_dictation();
  else phase = phase::Idle{};
}

void Controller::expire_notice() {
  if (notice && MonoClock::now() - notice->created >= notice->lifetime()) notice.reset();
}

void Controller::expire_suggestion() {
  if (!store->learn_corrections()) {
    suggestion.reset();
    suggestions.clear();
  }
  if (suggestion && MonoClock::now() - suggestion_shown_at >= kSuggestionShown) suggestion.reset();
}

// The next suggestion waits for a quiet pill: idle, no notice, nothing to paste.
void Controller::show_next_suggestion() {
  if (suggestion || !std::holds_alternative<phase::Idle>(phase) || notice || !paste_queue.empty() ||
      suggestions.empty()) {
    return;
  }
  suggestion = std::move(suggestions.front());
  suggestions.pop_front();
  suggestion_shown_at = MonoClock::now();
}

// The main window opens by itself once, when setup is still to be done.
void Controller::show_window_first_time() {
  if (window_shown || store->loading()) return;
  window_shown = true;
  if (store->setup().status == history::SetupStatus::pending) show_main_window();
}

}  // namespace talvo::main::controller
