#pragma once
// Sending latency samples to the service.

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "latency/records.h"

namespace talvo::latency {

// What the latency writer needs of the service client (ApiClient serves it).
class LatencyService {
 public:
  virtual ~LatencyService() = default;
  // Sends up to 50 samples for the account `account_id`.
  virtual std::expected<void, base::Error> upload_latency(const std::optional<std::string>& account_id,
                                                          std::span<const Sample> samples) = 0;
};

}  // namespace talvo::latency
