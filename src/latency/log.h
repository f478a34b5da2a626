#pragma once
// The UI thread's handle of the latency diagnostics: it only ever tries to queue.

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/channel.h"
#include "latency/writer.h"

namespace talvo::latency {

class LatencyLog {
 public:
  // `writer`, when given, is the thread draining the channel: it ends once this
  // handle (the channel's only sender) is gone, and is waited for then, so it is
  // never inside an upload or a file write while the process tears down.
  explicit LatencyLog(base::Sender<LatencyCommand> sender, std::jthread writer = {})
      : writer_(std::move(writer)), sender_(std::move(sender)) {}

  // Completes an attempt with how its transcript ended; `pasted` also sets the paste timings.
  static Sample record_paste(LatencyAttempt attempt, Outcome outcome, MonoClock::time_point at);
  // Adds a streaming upload's figures.
  static LatencyAttempt record_stream(LatencyAttempt attempt, std::uint32_t sample_rate,
                                      std::optional<MonoClock::time_point> sealed_at, std::uint64_t backlog_bytes,
                                      std::optional<MonoClock::time_point> upload_ended_at);

  // Queues a valid sample of a signed-in account for the writer; never blocks.
  void submit(Sample sample, const std::optional<std::string>& account_id);
  // Tells the writer which account and service to upload for, when the scope changed.
  void poll(const std::optional<std::string>& scope, std::shared_ptr<LatencyService> service,
            const std::optional<std::string>& account_id);

 private:
  std::jthread writer_;  // declared first: joined after `sender_` has closed the channel
  base::Sender<LatencyCommand> sender_;
  std::optional<std::string> last_scope_;
};

inline constexpr std::size_t kLatencyQueue = 128;

// Starts the "talvo-latency" writer thread for latency.json in the data folder.
LatencyLog start_latency_writer();

}  // namespace talvo::latency
