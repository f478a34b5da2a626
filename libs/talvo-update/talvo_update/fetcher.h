#pragma once
// How the framework reaches the network: the application hands it a fetcher
// built on its own HTTP client. The fetcher decides which addresses are safe
// to use (the application's rule: HTTPS, plain HTTP only on a loopback address
// during development) and refuses the others without connecting.

#include <cstddef>
#include <expected>
#include <string>

#include "base/error.h"

namespace talvo_update {

class Fetcher {
 public:
  virtual ~Fetcher() = default;
  // The whole body of a successful GET of `url`, at most `max_bytes` long;
  // any other answer, a refused address or a longer body is an error.
  virtual std::expected<std::string, base::Error> get(const std::string& url, std::size_t max_bytes) const = 0;
  // Whether `url` may be used at all, asked before anything is sent.
  virtual std::expected<void, base::Error> check_address(const std::string& url) const = 0;
};

}  // namespace talvo_update
