/*
 * Turns the text of TALVO_API_URL into a bare origin or into the sentence that explains its
 * refusal. The checks run from absent to unparsable to scheme to extra parts, and the first that
 * fails decides the sentence.
 */
#include "transcription/api_origin.h"

#include "auth/config.h"
#include "http/url.h"

namespace talvo::transcription {
namespace {

constexpr std::string_view kUnset = "Set TALVO_API_URL to the Talvo API.";
constexpr std::string_view kNotAbsolute = "TALVO_API_URL must be an absolute URL.";
constexpr std::string_view kNeedsHttps =
    "TALVO_API_URL requires HTTPS, except for a loopback IP during local development.";
constexpr std::string_view kOriginOnly =
    "TALVO_API_URL must contain only the API origin, without credentials, path, query, or fragment.";

// The reason is kept as the cause; the user reads only the sentence.
std::unexpected<base::Error> fail_because(std::string_view text, std::string cause) {
  return std::unexpected(base::Error(std::move(cause)).context(std::string(text)));
}

}  // namespace

std::expected<std::string, base::Error> api_origin_from(const std::optional<std::string>& value) {
  if (!value) return fail_because(kUnset, "environment variable not found");
  auto url = http::Url::parse(*value);
  if (!url) return fail_because(kNotAbsolute, "not an absolute URL");
  const bool https = url->scheme() == "https";
  const bool local_http = url->scheme() == "http" && url->host() && auth::is_loopback_url(*url);
  if (!https && !local_http) return base::fail(kNeedsHttps);
  // Query and fragment are tested for presence, not content, so even a bare "?" or "#" at the end
  // is refused.
  if (!url->username().empty() || url->password() || url->query() || url->fragment() || url->path() != "/") {
    return base::fail(kOriginOnly);
  }
  // Serializing ends the root path with "/". It is removed so that a path such as "/v1/session"
  // can be appended without doubling the slash.
  std::string origin = url->serialize();
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

// Text that does not parse as a URL counts as not loopback.
bool is_loopback_origin(const std::string& origin) {
  auto url = http::Url::parse(origin);
  return url && auth::is_loopback_url(*url);
}

}  // namespace talvo::transcription
