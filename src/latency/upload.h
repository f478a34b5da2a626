#pragma once
// Sending latency samples to the service.

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "latency/records.h"

namespace talvo::latency {

// What the latency writer needs of the service client.
class LatencyService {
 public:
  virtual ~LatencyService() = default;
  // Sends up to 50 samples for the account `account_id`.
  virtual std::expected<void, base::Error> upload_latency(const std::optional<std::string>& account_id,
                                                          std::span<const Sample> samples) = 0;
};

// POST "/v1/latency" over HTTP. The bearer token comes from the sign-in client
// through `access_token`; on 401 `session_expired` discards that token and gives
// the error to return.
struct LatencyHttpConfig {
  std::string origin;
  std::function<std::expected<std::string, base::Error>(const std::optional<std::string>& account_id)> access_token;
  std::function<base::Error(const std::string& token)> session_expired;
};

class HttpLatencyService : public LatencyService {
 public:
  explicit HttpLatencyService(LatencyHttpConfig config) : config_(std::move(config)) {}
  std::expected<void, base::Error> upload_latency(const std::optional<std::string>& account_id,
                                                  std::span<const Sample> samples) override;

 private:
  LatencyHttpConfig config_;
};

}  // namespace talvo::latency
