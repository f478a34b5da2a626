/*
 * Posts a batch of latency samples for one account as a JSON list. Size limits are checked first,
 * then a token is fetched, and only then is the request sent, so a refused batch costs no network
 * traffic.
 */
#include "transcription/api_client.h"
#include "transcription/request_steps.h"

namespace talvo::transcription {
namespace {

constexpr std::size_t kMaxSamples = 50;
constexpr std::size_t kMaxBody = 65'536;
constexpr std::chrono::seconds kLatencyTimeLimit{5};

}  // namespace

std::expected<void, base::Error> ApiClient::upload_latency(const std::optional<std::string>& account_id,
                                                           std::span<const latency::Sample> samples) {
  // Exactly 50 samples still pass; 51 are refused whole and not cut down.
  if (samples.size() > kMaxSamples) return std::unexpected(base::Error("Too many latency samples."));
  std::string body;
  latency::write_sample_list(body, samples);
  if (body.size() > kMaxBody) return std::unexpected(base::Error("Latency report is too large."));
  // A copy that token can take as its argument while the caller's value stays untouched.
  std::optional<std::string> account = account_id;
  auto bearer_token = token(account);
  if (!bearer_token) return std::unexpected(bearer_token.error());
  http::Request r;
  r.method = "POST";
  r.url = url("/v1/latency");
  r.headers = {bearer(*bearer_token), {"Content-Type", "application/json"}};
  r.body = std::move(body);
  r.timeout = kLatencyTimeLimit;
  r.max_body = kMaxBody;
  r.error_body_keep = 0;  // the answer's body is never read
  auto sent = http_.send(r);
  // A success whose body cannot be read is still a success: the body is not used.
  if (!sent && sent.error() == http::SendFailure::transport) {
    return std::unexpected(base::Error(failure_text(sent.error())));
  }
  // What remains is a failure over the answer's body, not over the connection.
  if (!sent) return {};
  // Passes on the token that was refused, so that this one is discarded and the next upload
  // fetches another.
  if (sent->status == 401) return std::unexpected(session_expired(*bearer_token));
  if (successful(*sent)) return {};
  return std::unexpected(base::Error("Latency upload failed."));
}

}  // namespace talvo::transcription
