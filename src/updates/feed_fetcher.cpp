/*
 * Fetches update documents and packages over HTTP after checking the address. Both public methods
 * go through classify(), so an address that check_address() refuses is refused by get() with the
 * same error. The classification also tells get() whether the host is loopback, which decides the
 * proxy and HTTPS settings of the client it builds for that one request.
 */
#include "updates/feed_fetcher.h"

#include "auth/config.h"
#include "http/client.h"
#include "http/url.h"
#include "talvo_update/feed.h"

namespace talvo::updates {
namespace {

// What get() needs to know about an address that was accepted; a refused one yields an error
// instead.
struct Address {
  bool loopback = false;
};

std::expected<Address, base::Error> classify(const std::string& text) {
  const base::Error refused("the address must use HTTPS (plain HTTP only on a loopback address)");
  auto url = http::Url::parse(text);
  if (!url || !url->host() || url->host()->empty()) return std::unexpected(base::Error("the address is not an absolute URL"));
  if (!url->username().empty() || url->password()) return std::unexpected(base::Error("the address must not carry credentials"));
  const bool loopback = auth::is_loopback_url(*url);
  if (url->scheme() == "https") return Address{loopback};
  // Plain HTTP reaches only this machine; the text must be exactly what was
  // parsed, so that the HTTP library cannot read another host out of it.
  const std::string normal = url->serialize();
  if (url->scheme() == "http" && loopback && (normal == text || normal == text + "/")) return Address{true};
  return std::unexpected(refused);
}

}  // namespace

std::expected<void, base::Error> FeedFetcher::check_address(const std::string& url) const {
  auto address = classify(url);
  if (!address) return std::unexpected(address.error());
  return {};
}

std::expected<std::string, base::Error> FeedFetcher::get(const std::string& url, std::size_t max_bytes) const {
  auto address = classify(url);
  if (!address) return std::unexpected(address.error());
  http::ClientOptions options;
  options.max_body = max_bytes;
  options.https_only = !address->loopback;
  options.use_proxy = !address->loopback;
  // The flag is shared with the fetcher's creator, who can set it from another thread while send()
  // is waiting.
  options.cancel = stop_;
  // A feed document is small; a package may take a while on a slow line.
  options.total_timeout = max_bytes <= talvo_update::kMaxFeedBytes ? std::chrono::milliseconds{20'000}
                                                                   : std::chrono::milliseconds{900'000};
  http::Client client(options);
  auto response = client.send({"GET", url, {}, {}});
  if (!response) {
    return std::unexpected(base::Error(response.error() == http::SendFailure::too_large
                                           ? "the answer is larger than " + std::to_string(max_bytes) + " bytes"
                                           : "the request failed"));
  }
  // Any other status is an error, other 2xx codes included, so an error page is not returned as a
  // feed or package.
  if (response->status != 200) {
    return std::unexpected(base::Error("the server answered with status " + std::to_string(response->status)));
  }
  return std::move(response->body);
}

}  // namespace talvo::updates
