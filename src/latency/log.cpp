/*
 * Moves latency samples and upload targets from the caller to a writer thread over a bounded
 * channel, and fills in the last figures of an attempt. Samples pass validation and get an account
 * scope before they are queued. The last target scope that was queued is remembered, so repeated
 * polls stay silent until it changes.
 */
#include "latency/log.h"

#include <pthread.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "base/thread_name.h"
#include "latency/account_scope.h"
#include "base/data_dir.h"

namespace talvo::latency {

void LatencyLog::submit(Sample sample, const std::optional<std::string>& account_id) {
  if (!sample.validate()) return;
  auto scope = account_scope(account_id);
  if (!scope) return;
  if (!sender_.send(StoreCommand{std::move(*scope), std::make_unique<Sample>(std::move(sample))})) {
    std::fprintf(stderr, "Latency queue is full; one diagnostic sample was dropped.\n");
  }
}

void LatencyLog::poll(const std::optional<std::string>& scope, std::shared_ptr<LatencyService> service,
                      const std::optional<std::string>& account_id) {
  std::optional<UploadTarget> target;
  if (scope && service) target = UploadTarget{*scope, std::move(service)};
  const std::optional<std::string> target_scope = target ? std::optional(target->scope) : std::nullopt;
  // Two empty scopes also compare equal, so polling while signed out from the start queues
  // nothing.
  if (target_scope == last_scope_) return;
  // The scope is remembered after a successful send; a refused one leaves the old value, so the
  // next poll tries again.
  if (sender_.send(TargetCommand{std::move(target), account_id})) last_scope_ = target_scope;
}

Sample LatencyLog::record_paste(LatencyAttempt attempt, Outcome outcome, MonoClock::time_point at) {
  Sample s = std::move(attempt.sample);
  s.outcome = outcome;
  if (outcome == Outcome::pasted) {
    // A paste needs a result time to subtract from, so an attempt without one ends the process
    // here.
    if (!s.release_to_result_ms) base::fatal("successful transcript");
    const std::uint64_t to_paste = elapsed_ms(attempt.released_at, at);
    s.release_to_paste_ms = to_paste;
    // With a result at 800 ms and a paste at 920 ms this gives 120; an earlier paste gives 0
    // instead of wrapping the unsigned subtraction.
    s.result_to_paste_ms = to_paste > *s.release_to_result_ms ? to_paste - *s.release_to_result_ms : 0;
  }
  return s;
}

LatencyAttempt LatencyLog::record_stream(LatencyAttempt attempt, std::uint32_t sample_rate,
                                       std::optional<MonoClock::time_point> sealed_at, std::uint64_t backlog_bytes,
                                       std::optional<MonoClock::time_point> upload_ended_at) {
  Sample& s = attempt.sample;
  s.sample_rate = sample_rate;
  s.release_to_sealed_ms = sealed_at ? std::optional(elapsed_ms(attempt.released_at, *sealed_at)) : std::nullopt;
  s.release_to_upload_end_ms =
      upload_ended_at ? std::optional(elapsed_ms(attempt.released_at, *upload_ended_at)) : std::nullopt;
  s.backlog_bytes_at_release = backlog_bytes;
  return attempt;
}

LatencyLog start_latency_writer() {
  auto [sender, receiver] = base::bounded_channel<LatencyCommand>(kLatencyQueue);
  std::optional<std::filesystem::path> path;
  if (auto dir = base::app_data_dir()) path = *dir / "latency.json";
  std::jthread writer;
  try {
    writer = std::jthread([receiver = std::move(receiver),
                           writer = LatencyWriter(std::move(path), WriterClocks::system())]() mutable {
      run_latency_writer(std::move(receiver), std::move(writer));
    });
    // The name is set before the log is returned, so callers can find the thread by it at once.
    base::name_thread(writer.native_handle(), "talvo-latency");
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
  return LatencyLog(std::move(sender), std::move(writer));
}

}  // namespace talvo::latency
