#pragma once
// The UI thread's handle of the latency diagnostics: it only ever tries to queue.

#include <memory>
#include <optional>
#include <string>

#include "latency/bounded_queue.h"
#include "latency/writer.h"

namespace talvo::latency {

class LatencyLog {
 public:
  explicit LatencyLog(BoundedSender<LatencyCommand> sender) : sender_(std::move(sender)) {}

  // Queues a valid sample of a signed-in account for the writer; never blocks.
  void submit(Sample sample, const std::optional<std::string>& account_id);
  // Tells the writer which account and service to upload for, when the scope changed.
  void poll(const std::optional<std::string>& scope, std::shared_ptr<LatencyService> service,
            const std::optional<std::string>& account_id);

 private:
  BoundedSender<LatencyCommand> sender_;
  std::optional<std::string> last_scope_;
};

inline constexpr std::size_t kLatencyQueue = 128;

// Starts the detached writer thread for latency.json in the data folder.
LatencyLog start_latency_writer();

}  // namespace talvo::latency
