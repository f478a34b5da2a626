// The end of a dictation: a worker's answer becomes a transcript through the
// rules, a history entry and a paste, or a failure kept for a retry.
#include <cstdio>

#include "auth/auth_error.h"
#include "main/controller/controller.h"
#include "main/controller/workers.h"
#include "paste/errors/paste_errors.h"
#include "recordings/recordings.h"
#include "spoken/transcript_rules.h"
#include "transcription/temporary_failure.h"
#include "transcription/word_count.h"

namespace talvo::main::controller {
namespace {

using namespace std::chrono_literals;

// The pause before the one automatic retry after a temporary failure.
constexpr auto kRetryDelay = 1s;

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

// Each result's latency sample is submitted, but only the awaited one goes further. A success that
// nobody waits for any more is counted as discarded, while a failure keeps its own outcome.
void Controller::handle_result(UploadResult result) {
  const bool awaited = awaiting_result && result.job.request_id == awaited_request;
  if (!awaited) {
    latency::Sample sample = std::move(result.sample.sample);
    if (result.result) sample.outcome = latency::Outcome::discarded;
    latency.submit(std::move(sample), result.job.account);
    return;
  }
  // The sample is copied here, not moved, because the attempt travels on with the transcript into
  // the paste job.
  latency.submit(result.sample.sample, result.job.account);
  awaiting_result = false;
  if (!result.result) {
    handle_upload_error(std::move(result.job), result.result.error());
    return;
  }
  handle_transcript(std::move(result.job), std::move(result.sample), std::move(*result.result));
}

void Controller::handle_upload_error(RecordingJob job, const base::Error& e) {
  // A lost sign-in ends the account's state before the job is looked at, so the check for the
  // current practice try below sees setup as it is after the restart.
  if (is_auth_kind(e, auth::AuthError::Kind::SignedOut) || is_auth_kind(e, auth::AuthError::Kind::SignInExpired)) {
    auth = AuthState::SignedOut;
    restart_setup();
    reset_correction_watch();
    store->set_scope(std::nullopt);
  }
  const bool current_try = job.practice && setup_at_try_it() && setup->practice_id == job.practice_id;
  if (!job.practice || current_try) {
    set_practice(practice::Failed{e.message()});
    // After a change of account the recording is not kept, so it cannot be sent again under
    // another one.
    if (!is_auth_kind(e, auth::AuthError::Kind::AccountChanged)) {
      // The count stops at 65535 instead of wrapping round to 0.
      job.retry_number = job.retry_number == UINT16_MAX ? job.retry_number : static_cast<std::uint16_t>(job.retry_number + 1);
      // A temporary failure is retried automatically once. The first sets retry_at one second
      // ahead and clears retry_allowed; if the retry fails too, retry_at stays empty and the job
      // is kept without a due time.
      job.retry_at = e.is<transcription::TemporaryFailure>() && job.retry_allowed
                         ? std::optional<Instant>(MonoClock::now() + kRetryDelay)
                         : std::nullopt;
      job.retry_allowed = false;
      pending_job = std::move(job);
    }
  }
  // While an automatic retry is due the error sound is held back, since the dictation may still
  // succeed.
  if (!pending_job || !pending_job->retry_at) cue(sounds::CueKind::Error);
  fail(e.message());
}

void Controller::handle_transcript(RecordingJob job, latency::LatencyAttempt sample,
                                   transcription::Transcript transcript) {
  // Words are counted in the text as it arrived, before snippets and other rules change its
  // length.
  const std::uint64_t words = transcription::word_count(transcript.text);
  // If the account changed while the worker ran, the text gets no snippets and no history entry,
  // but it is still queued under the job's own account.
  const bool same_account = job.account == account_id;
  std::optional<std::span<const api::snippet_model::Snippet>> snippets;
  if (same_account) {
    const auto& caches = store->saved().snippet_cache;
    const auto scope = store->scope();
    const auto found = scope ? caches.find(*scope) : caches.end();
    // The span points into the store's cache without copying, so it must be used before anything
    // changes the store. The rules run below, ahead of add_entry.
    if (found != caches.end()) snippets = std::span<const api::snippet_model::Snippet>(found->second.snippets);
  }
  std::string text = spoken::apply_transcript_rules(transcript.text, store->output(), snippets);

  if (job.practice) {
    // Practice text is shown only in the try that recorded it and is neither saved nor pasted.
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
    // The entry takes a copy of the text, which is moved into the paste job only afterwards. Its
    // id is the request id, which also names the saved recording.
    store->add_entry(history::FinishedDictation{entry_id, static_cast<std::int64_t>(job.recorded_at_ms),
                                                job.duration_ms, text, words, transcript.heard, std::move(rules)});
    if (store->save_history()) start_recording_save(workers, job.audio, entry_id, recordings::recordings_generation());
  }
  paste_queue.push_back(paste::PasteJob{std::move(sample), std::move(text), job.account, std::nullopt, paste_target});
  phase = phase::Idle{};
}

// Handles at most one paste outcome per poll, so a long queue is worked off over several frames.
void Controller::paste_step() {
  auto outcome = paste::paste_next(paste_queue, account_id ? std::optional<std::string_view>(*account_id) : std::nullopt,
                                   paste_phase_of(phase), store->output().smart_spacing);
  if (!outcome) return;
  if (outcome->sample) latency.submit(std::move(*outcome->sample), outcome->account);

  const bool pasted = !outcome->error;
  if (pasted && store->learn_corrections()) {
    // Corrections are watched for only after a paste that succeeded, as otherwise the text may not
    // be in the target.
    correction_watch.send(corrections::TextRequest{outcome->text, outcome->target});
    cue(sounds::CueKind::Done);
  } else if (!pasted) {
    cue(sounds::CueKind::Error);
  } else {
    cue(sounds::CueKind::Done);
  }
  // The text is remembered even if the paste failed, so the paste-last hotkey can try it again.
  last_transcript = outcome->text;

  if (outcome->error) {
    const base::Error& e = *outcome->error;
    // A clipboard that could not be restored is shown as a failure of its own and not as a missing
    // paste; the full causes go to stderr.
    if (e.is<paste::ClipboardRestoreFailed>()) {
      std::fprintf(stderr, "%s\n", e.full().c_str());
      fail("Could not restore the clipboard after paste.");
    } else {
      not_pasted(e.message());
    }
    return;
  }
  // A successful paste clears the display of an earlier text that was only copied. A not-pasted
  // phase without a copy stays.
  if (const auto* np = std::get_if<phase::NotPasted>(&phase); np && np->copied) phase = phase::Idle{};
}

}  // namespace talvo::main::controller
