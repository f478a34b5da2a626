/*
 * Turns a batch of samples into one JSON POST and maps the outcome to success or an error. The
 * size limits are checked first, then the token is fetched, and only then is a request built. The
 * call blocks its thread until the transfer ends or times out, and nothing is retried here: the
 * caller decides when to try again.
 */
#include "latency/upload.h"

#include <curl/curl.h>

#include <memory>

namespace talvo::latency {
namespace {

constexpr std::size_t kMaxSamples = 50;
constexpr std::size_t kMaxBody = 65536;

// libcurl takes a return value other than the byte count as a write error; the size argument is
// always 1, so n is that count. Without a callback the reply would go to stdout.
std::size_t discard_body(char*, std::size_t, std::size_t n, void*) { return n; }

}  // namespace

std::expected<void, base::Error> HttpLatencyService::upload_latency(const std::optional<std::string>& account_id,
                                                                    std::span<const Sample> samples) {
  // Exactly 50 samples pass; 51 are refused before anything is serialised.
  if (samples.size() > kMaxSamples) return std::unexpected(base::Error("Too many latency samples."));
  std::string body;
  write_sample_list(body, samples);
  if (body.size() > kMaxBody) return std::unexpected(base::Error("Latency report is too large."));
  auto token = config_.access_token(account_id);
  if (!token) return std::unexpected(token.error());

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected(base::Error("could not start an HTTP request"));
  const std::string url = config_.origin + "/v1/latency";
  const std::string authorization = "Authorization: Bearer " + *token;
  curl_slist* headers = curl_slist_append(nullptr, authorization.c_str());
  headers = curl_slist_append(headers, "Content-Type: application/json");
  // curl keeps just the pointer to the list, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, &curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  // The body is not copied by this option, so `body` must stay unchanged until curl_easy_perform
  // returns.
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 5L);
  // Keeps libcurl from using signals for timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // Proxies from the environment apply, but never to this machine's own addresses.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &discard_body);
  const CURLcode code = curl_easy_perform(curl.get());
  // Covers transport failures only: a 404 or 500 still gives CURLE_OK, hence the status check
  // below.
  if (code != CURLE_OK) return std::unexpected(base::Error(curl_easy_strerror(code)));
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Passes on the very token that was refused, so the callback knows which one to act on.
  if (status == 401) return std::unexpected(config_.session_expired(*token));
  if (status >= 200 && status <= 299) return {};
  return std::unexpected(base::Error("Latency upload failed."));
}

}  // namespace talvo::latency
