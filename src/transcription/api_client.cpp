/*
 * Builds the service client and supplies the steps its requests share. `from_env` works in a fixed
 * order, because the sign-in configuration is derived from the checked origin and the sign-in
 * client from that configuration; the first failure is returned and nothing later runs. `create`
 * then sets the connection rules from the origin. A request takes its bearer from `token` and, on
 * a 401, hands the same token to `session_expired`.
 */
#include "transcription/api_client.h"

#include <cstdlib>

#include "auth/config.h"
#include "base/utf8.h"
#include "transcription/api_origin.h"
#include "transcription/time_zone.h"

namespace talvo::transcription {

std::expected<std::shared_ptr<ApiClient>, base::Error> ApiClient::from_env(
    std::shared_ptr<std::atomic<bool>> cancel) {
  std::optional<std::string> value;
  // A value that is not valid UTF-8 is treated like an unset variable: `value` stays empty in both
  // cases.
  if (const char* text = std::getenv("TALVO_API_URL"); text != nullptr && base::is_valid_utf8(text)) value = text;
  auto origin = api_origin_from(value);
  if (!origin) return std::unexpected(origin.error());
  auto config = auth::clerk_config_from_env(*origin);
  if (!config) return std::unexpected(config.error());
  auto auth = auth::AuthClient::create(*config);
  if (!auth) return std::unexpected(auth.error());
  // The origin is moved only here, after the sign-in configuration has read it.
  return create(std::move(*origin), std::move(*auth), std::move(cancel));
}

std::expected<std::shared_ptr<ApiClient>, base::Error> ApiClient::create(std::string api_origin,
                                                                         std::shared_ptr<auth::AuthClient> auth,
                                                                         std::shared_ptr<std::atomic<bool>> cancel) {
  if (!http::http_available()) return std::unexpected(base::Error("the HTTP client could not be set up"));
  http::ClientOptions options;
  options.connect_timeout = std::chrono::seconds(10);
  options.total_timeout = std::chrono::seconds(100);
  // A proxy never sees requests to this machine's own service.
  options.use_proxy = !is_loopback_origin(api_origin);
  // Read from the origin before the last line moves it away. An http: origin leaves plain
  // connections allowed.
  options.https_only = api_origin.starts_with("https:");
  options.cancel = std::move(cancel);
  return std::make_shared<ApiClient>(std::move(api_origin), http::Client(options), std::move(auth));
}

ApiClient::ApiClient(std::string api_origin, http::Client http, std::shared_ptr<auth::AuthClient> auth)
    : api_origin_(std::move(api_origin)), http_(std::move(http)), auth_(std::move(auth)) {}

std::expected<std::string, base::Error> ApiClient::token(std::optional<std::string>& account) const {
  return auth_->access_token(account);
}

base::Error ApiClient::session_expired(std::string_view token) const {
  auth_->discard_access_token(token);
  return base::Error::of(auth::AuthError::session_expired());
}

void add_time_zone(std::vector<http::Header>& headers) {
  // Without a known zone the request goes out anyway, just without the header.
  if (auto zone = system_time_zone()) headers.push_back({"talvo-time-zone", std::move(*zone)});
}

http::Header bearer(std::string_view token) { return {"Authorization", "Bearer " + std::string(token)}; }

}  // namespace talvo::transcription
