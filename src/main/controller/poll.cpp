// The controller's per-frame pump: drains every worker channel without
// blocking, ends over-long recordings, schedules retries, runs one paste step
// and lets timed displays expire.
#include <algorithm>
#include <cstdio>

#include "api/snippet_model/unicode_text.h"
#include "latency/account_scope.h"
#include "main/controller/controller.h"
#include "main/controller/workers.h"
#include "paste/errors/paste_errors.h"
#include "platform/linux_clipboard/copy_fallback.h"
#include "recordings/recordings.h"
#include "spoken/transcript_rules.h"
#include "transcription/api_client.h"
#include "transcription/retryable_error.h"
#include "transcription/word_count.h"
#include "updates/updates.h"
#include "auth/auth_error.h"

namespace talvo::main::controller {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestRecording = 120s;
constexpr auto kRetryDelay = 1s;
constexpr auto kSuggestionShown = 10300ms;

bool is_auth_kind(const base::Error& e, auth::AuthError::Kind kind) {
  const auto* found = e.find<auth::AuthError>();
  return found != nullptr && found->kind() == kind;
}

paste::PastePhase paste_phase_of(const DictationPhase& phase) {
  return std::visit(
      [](const auto& p) -> paste::PastePhase {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, phase::Idle>) return paste::PastePhase::idle;
        else if constexpr (std::is_same_v<P, phase::Recording>) return paste::PastePhase::recording;
        else if constexpr (std::is_same_v<P, phase::Writing>) return paste::PastePhase::writing;
        else if constexpr (std::is_same_v<P, phase::Failed>) return paste::PastePhase::failed;
        else return p.copied ? paste::PastePhase::not_pasted_copied : paste::PastePhase::not_pasted;
      },
      phase);
}

}  // namespace

void Controller::show_main_window() {
  app->post(app_message::ShowMainWindow{});
}

void Controller::quit() {
  cancel_dictation();
  if (sign_in_cancel) sign_in_cancel->cancel();
  if (auth == AuthState::SigningIn) auth = AuthState::SignedOut;
  app->request_quit();
}

void Controller::poll() {
  bool changed = polls == 0;

  // 1. The tray, built once; without it the main window keeps the
  // application reachable.
  if (!tray_tried) {
    tray_tried = true;
    if (auto built = tray::TrayMenu::build()) {
      tray = std::move(*built);
    } else {
      std::fprintf(stderr, "Could not add the tray icon: %s\n", built.error().full().c_str());
      notice = Notice::make("Could not add the tray icon.", NoticeKind::Error);
      show_main_window();
    }
  }

  // 2. Store.
  store->poll();
  ++polls;

  // 3. The saved shortcut, once the settings have loaded.
  if (!applied_shortcut && !store->loading()) {
    const shortcut::Shortcut saved = store->shortcut();
    if (auto rebound = shortcut::rebind_push_to_talk(hotkey_listener, saved); !rebound) {
      notice = Notice::from_error(rebound.error());
      changed = true;
    }
    applied_shortcut = saved;
  }

  // 4. Correction pairs.
  while (auto event = corrections.try_recv()) {
    if (!store->learn_corrections()) continue;
    std::vector<corrections::CorrectionSuggestion> pairs = std::move(*event);
    const auto& dismissed = store->saved().dismissed_corrections;
    std::erase_if(pairs, [&](const corrections::CorrectionSuggestion& p) {
      const std::string lowered = api::snippet_model::to_lower(p.corrected);
      return std::find(dismissed.begin(), dismissed.end(), lowered) != dismissed.end();
    });
    if (pairs.empty()) continue;
    if (auto link = store->account_service()) start_suggestion_check(std::move(pairs), std::move(*link), app);
  }

  // 5. Tray menu: the events drained into their one action.
  const bool busy = dictation_busy();
  if (tray) {
    if (auto action = tray::poll_tray_menu_events()) {
      switch (*action) {
        case tray::TrayAction::Open:
          show_main_window();
          break;
        case tray::TrayAction::Quit:
          quit();
          return;
        case tray::TrayAction::Restart:
          if (update_ready && !busy) {
            restart_requested = true;
            quit();
            return;
          }
          break;
      }
    }
  }

  // 6. Update state.
  if (auto waiting = updates::pending_update_version(); waiting != update_ready) {
    update_ready = std::move(waiting);
    changed = true;
  }
  if (tray) {
    tray->update(update_ready ? std::optional<tray::ReadyUpdate>(tray::ReadyUpdate{*update_ready, busy})
                              : std::nullopt);
  }

  // 7. Hotkey events.
  while (auto event = hotkey_events.try_recv()) {
    changed = true;
    handle_hotkey(std::move(*event));
  }

  // 8. Account events.
  while (auto event = account_events.try_recv()) {
    changed = true;
    handle_account(std::move(*event));
  }

  // 9. Account scope.
  if (changed) apply_scope();

  // 10. Recording watch.
  if (microphone) {
    const auto failure = microphone->recorder()->check_running();
    if (!failure) {
      if (microphone->duration() >= kLongestRecording) finish_recording(MonoClock::now());
    } else {
      const std::string text = *failure;
      cancel_dictation();
      cue(sounds::CueKind::Error);
      set_practice(practice::Failed{text});
      fail(text);
    }
  }

  // 11. Setup.
  poll_setup();

  // 12. Transcription results.
  while (auto result = results.try_recv()) handle_result(std::move(*result));

  // 13. Automatic retry.
  if (pending_job && pending_job->retry_at && *pending_job->retry_at <= MonoClock::now() &&
      signed_in_or_starting() && !signing_out) {
    RecordingJob job = std::move(*pending_job);
    pending_job.reset();
    start_upload(std::move(job));
  }

  // 14. Paste step.
  if (!signing_out && signed_in_or_starting()) paste_step();

  // 15. Failure display.
  if (const auto* failed = std::get_if<phase::Failed>(&phase); failed && !pending_job) {
    const auto shown = MonoClock::now() - failed->since;
    if (shown >= 3300ms) {
      if (!setup) cancel_dictation();
      else phase = phase::Idle{};
    }
  }

  // 16. Notice.
  if (notice && MonoClock::now() - notice->created >= notice->lifetime()) notice.reset();

  // 17. Suggestions.
  if (!store->learn_corrections()) {
    suggestion.reset();
    suggestions.clear();
  }
  bool suggestion_stays = false;
  if (suggestion) {
    if (MonoClock::now() - suggestion_shown_at >= kSuggestionShown) suggestion.reset();
    else suggestion_stays = true;
  }

  // 18. Next suggestion.
  if (!suggestion_stays && std::holds_alternative<phase::Idle>(phase) && !notice && paste_queue.empty() &&
      !suggestions.empty()) {
    suggestion = std::move(suggestions.front());
    suggestions.pop_front();
    suggestion_shown_at = MonoClock::now();
  }

  // 19. First show.
  if (!window_shown && !store->loading()) {
    window_shown = true;
    if (store->setup().status == history::SetupStatus::pending) show_main_window();
  }
}

void Controller::apply_scope() {
  const bool signed_in = auth == AuthState::SignedIn;
  store->set_scope(latency::account_scope(signed_in ? account_id : std::nullopt));
  if (client) store->set_account_service(client, signed_in ? account_id : std::nullopt);
  latency.poll(store->scope(), client, signed_in ? account_id : std::nullopt);
}

void Controller::handle_hotkey(shortcut::HotkeyEvent event) {
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shortcut::Pressed>) {
          press(e.target, false);
        } else if constexpr (std::is_same_v<E, shortcut::PasteLast>) {
          const bool ignored = key_capture || setup || signing_out || auth == AuthState::Checking ||
                               auth == AuthState::SignedOut || auth == AuthState::SigningIn ||
                               std::holds_alternative<phase::Recording>(phase) ||
                               std::holds_alternative<phase::Writing>(phase) || pending_job || !paste_queue.empty() ||
                               !last_transcript;
          if (ignored) return;
          paste_queue.push_back(paste::PasteJob{std::nullopt, *last_transcript, account_id, std::nullopt, e.target});
          phase = phase::Idle{};
        } else if constexpr (std::is_same_v<E, shortcut::Released>) {
          finish_recording(e.at);
        } else if constexpr (std::is_same_v<E, shortcut::Cancelled>) {
          if (std::holds_alternative<phase::Recording>(phase) || std::holds_alternative<phase::Writing>(phase) ||
              pending_job) {
            cancel_dictation();
          }
        } else {
          cancel_dictation();
          set_practice(practice::Failed{e.text});
          fail(e.text);
        }
      },
      event);
}

void Controller::handle_result(UploadResult result) {
  const bool awaited = awaiting_result && result.job.request_id == awaited_request;
  if (!awaited) {
    latency::Sample sample = std::move(result.sample.sample);
    if (result.result) sample.outcome = latency::Outcome::discarded;
    latency.submit(std::move(sample), result.job.account);
    return;
  }
  latency.submit(result.sample.sample, result.job.account);
  awaiting_result = false;
  if (!result.result) {
    handle_upload_error(std::move(result.job), result.result.error());
    return;
  }
  handle_transcript(std::move(result.job), std::move(result.sample), std::move(*result.result));
}

void Controller::handle_upload_error(RecordingJob job, const base::Error& e) {
  if (is_auth_kind(e, auth::AuthError::Kind::SignedOut) || is_auth_kind(e, auth::AuthError::Kind::SignInExpired)) {
    auth = AuthState::SignedOut;
    restart_setup();
    reset_correction_watch();
    store->set_scope(std::nullopt);
  }
  const bool current_try = job.practice && setup_at_try_it() && setup->practice_id == job.practice_id;
  if (!job.practice || current_try) {
    set_practice(practice::Failed{e.message()});
    if (!is_auth_kind(e, auth::AuthError::Kind::AccountChanged)) {
      job.retry_number = job.retry_number == UINT16_MAX ? job.retry_number : static_cast<std::uint16_t>(job.retry_number + 1);
      job.retry_at = e.is<transcription::RetryableError>() && job.retry_allowed
                         ? std::optional<Instant>(MonoClock::now() + kRetryDelay)
                         : std::nullopt;
      job.retry_allowed = false;
      pending_job = std::move(job);
    }
  }
  if (!pending_job || !pending_job->retry_at) cue(sounds::CueKind::Error);
  fail(e.message());
}

void Controller::handle_transcript(RecordingJob job, latency::LatencyAttempt sample,
                                   transcription::Transcript transcript) {
  const std::uint64_t words = transcription::word_count(transcript.text);
  const bool same_account = job.account == account_id;
  std::optional<std::span<const api::snippet_model::Snippet>> snippets;
  if (same_account) {
    const auto& caches = store->saved().snippet_cache;
    const auto scope = store->scope();
    const auto found = scope ? caches.find(*scope) : caches.end();
    if (found != caches.end()) snippets = std::span<const api::snippet_model::Snippet>(found->second.snippets);
  }
  std::string text = spoken::apply_transcript_rules(transcript.text, store->output(), snippets);

  if (job.practice) {
    if (same_account && setup_at_try_it() && setup->practice_id == job.practice_id) {
      setup->practice = practice::Done{text};
    }
    phase = phase::Idle{};
    return;
  }
  if (same_account) {
    const std::string entry_id = base::format_uuid(job.request_id);
    std::vector<std::string> rules;
    if (job.output_flags.self_corrections) rules.emplace_back("self-corrections");
    if (job.output_flags.formatting) rules.emplace_back("formatting");
    store->add_entry(history::FinishedDictation{entry_id, static_cast<std::int64_t>(job.recorded_at_ms),
                                                job.duration_ms, text, words, transcript.heard, std::move(rules)});
    if (store->save_history()) start_recording_save(job.audio, entry_id, recordings::recordings_generation());
  }
  paste_queue.push_back(paste::PasteJob{std::move(sample), std::move(text), job.account, std::nullopt, paste_target});
  phase = phase::Idle{};
}

void Controller::paste_step() {
  auto outcome = paste::paste_next(paste_queue, account_id ? std::optional<std::string_view>(*account_id) : std::nullopt,
                                   paste_phase_of(phase), store->output().smart_spacing);
  if (!outcome) return;
  if (outcome->sample) latency.submit(std::move(*outcome->sample), outcome->account);

  const bool pasted = !outcome->error;
  if (pasted && store->learn_corrections()) {
    correction_watch.send(corrections::TextRequest{outcome->text, outcome->target});
    cue(sounds::CueKind::Done);
  } else if (!pasted) {
    cue(sounds::CueKind::Error);
  } else {
    cue(sounds::CueKind::Done);
  }
  last_transcript = outcome->text;

  if (outcome->error) {
    const base::Error& e = *outcome->error;
    if (e.is<paste::ClipboardRestoreFailed>()) {
      std::fprintf(stderr, "%s\n", e.full().c_str());
      fail("Could not restore the clipboard after paste.");
    } else {
      phase = phase::NotPasted{e.message(), false};
    }
    return;
  }
  if (const auto* np = std::get_if<phase::NotPasted>(&phase); np && np->copied) phase = phase::Idle{};
}

void Controller::apply_message(AppMessage message) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, app_message::ShowNotice>) {
          notice = std::move(m.notice);
        } else if constexpr (std::is_same_v<M, app_message::Suggestions>) {
          if (m.account != account_id || !store->learn_corrections()) return;
          for (auto& pair : m.pairs) {
            const bool queued = std::find(suggestions.begin(), suggestions.end(), pair) != suggestions.end();
            if (!queued && suggestion != pair) suggestions.push_back(std::move(pair));
          }
        } else if constexpr (std::is_same_v<M, app_message::ShowMainWindow>) {
          ++main_window_requests;
        } else {
          poll();
        }
      },
      message);
}

}  // namespace talvo::main::controller
