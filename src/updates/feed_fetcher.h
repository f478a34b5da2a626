#pragma once
// The update framework's way to the network, over the application's HTTP
// client: HTTPS only, except plain HTTP to a loopback IP during development
// (the same rule as for the service). Proxies from the environment are used,
// except for a loopback address.

#include <atomic>
#include <memory>

#include "talvo_update/fetcher.h"

namespace talvo::updates {

class FeedFetcher final : public talvo_update::Fetcher {
 public:
  // Once *stop is true, requests in flight give up and new ones fail at once.
  explicit FeedFetcher(std::shared_ptr<std::atomic<bool>> stop = nullptr) : stop_(std::move(stop)) {}

  std::expected<std::string, base::Error> get(const std::string& url, std::size_t max_bytes) const override;
  std::expected<void, base::Error> check_address(const std::string& url) const override;

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace talvo::updates
