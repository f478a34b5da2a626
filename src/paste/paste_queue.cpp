/*
 * Works off the front of a queue of texts, with at most one paste attempt in a call. A call passes
 * the phase gate, drops front jobs of the wrong account, and then either reports a failure stored
 * earlier or tries the paste. A job leaves the queue when it is dropped or when its outcome is
 * returned. A busy answer, or a failure during Writing, leaves it at the front for a later call.
 */
#include "paste/paste_queue.h"

#include "latency/log.h"

#include "paste/errors/paste_errors.h"
#include "paste/paste_target.h"
#include "paste/smart_spacing.h"

namespace talvo::paste {
namespace {

// Needs a front job whose failure is set. The job is moved out before pop_front destroys its
// element.
PasteOutcome take_failed(PasteQueue& queue) {
  PasteJob job = std::move(queue.front());
  queue.pop_front();
  std::optional<latency::Sample> sample;
  if (job.sample) {
    sample = latency::LatencyLog::record_paste(std::move(*job.sample), latency::Outcome::paste_failed,
                                               latency::MonoClock::now());
  }
  return PasteOutcome{std::move(job.account), std::move(sample), std::move(job.text), std::move(job.failure),
                      job.target};
}

}  // namespace

std::optional<PasteOutcome> paste_next(PasteQueue& queue, std::optional<std::string_view> account,
                                       PastePhase phase, bool spacing) {
  const bool open = phase == PastePhase::idle || phase == PastePhase::writing || phase == PastePhase::not_pasted_copied;
  if (!open) return std::nullopt;
  // Texts of another account, or of any account while nobody is signed in, are dropped unseen.
  while (!queue.empty()) {
    const auto& owner = queue.front().account;
    // Without an account only a job without an owner matches. With "B" signed in, the owners A, B,
    // B lose the A and the loop stops at the first B.
    const bool matches = account ? owner && *owner == *account : !owner;
    if (matches) break;
    queue.pop_front();
  }
  if (queue.empty()) return std::nullopt;

  PasteJob& job = queue.front();
  // A stored failure bars any further attempt; the job only waits here until the phase is no
  // longer Writing.
  if (job.failure) {
    if (phase == PastePhase::writing) return std::nullopt;
    return take_failed(queue);
  }

  std::expected<Instant, base::Error> pasted = [&] {
    if (!spacing) return paste_into_target(job.target, job.text);
    // Kept in a local because a spaced text owns its string, and view_of only points into it while
    // the paste runs.
    const SpacedText text = smart_spacing(job.target, job.text);
    return paste_into_target(job.target, view_of(text));
  }();
  if (pasted) {
    PasteJob done = std::move(queue.front());
    queue.pop_front();
    std::optional<latency::Sample> sample;
    if (done.sample) {
      sample = latency::LatencyLog::record_paste(std::move(*done.sample), latency::Outcome::pasted, *pasted);
    }
    return PasteOutcome{std::move(done.account), std::move(sample), std::move(done.text), std::nullopt,
                        done.target};
  }
  // Must come before the failure is stored, since a job with a stored failure is never attempted
  // again.
  if (pasted.error().is<PasteBusy>()) return std::nullopt;
  job.failure = pasted.error();
  if (phase == PastePhase::writing) return std::nullopt;
  return take_failed(queue);
}

}  // namespace talvo::paste
