#pragma once
// The one client of the Talvo service. Built once per process, shared by
// reference count with every worker that talks to the service, and never
// changed afterwards: it holds the checked origin, the HTTP client and the
// sign-in client that gives every request its bearer token. Every request
// blocks; callers run them on worker threads.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/dictionary_model/dictionary_records.h"
#include "api/snippet_model/snippet_json.h"
#include "auth/auth_client.h"
#include "base/error.h"
#include "history/records/account_api.h"
#include "history/records/account_usage.h"
#include "http/client.h"
#include "json/value.h"
#include "latency/upload.h"
#include "transcription/reports.h"

namespace talvo::transcription {

class ApiClient : public history::AccountApi, public latency::LatencyService {
 public:
  // Reads TALVO_API_URL (and the sign-in variables) and builds the client.
  // When `cancel` is given, setting it stops the service requests under way
  // (see http::ClientOptions::cancel), and any later one.
  static std::expected<std::shared_ptr<ApiClient>, base::Error> from_env(
      std::shared_ptr<std::atomic<bool>> cancel = nullptr);
  // A client for an origin already checked by api_origin_from, with a given sign-in client.
  static std::expected<std::shared_ptr<ApiClient>, base::Error> create(
      std::string api_origin, std::shared_ptr<auth::AuthClient> auth,
      std::shared_ptr<std::atomic<bool>> cancel = nullptr);

  const std::string& api_origin() const { return api_origin_; }
  const std::shared_ptr<auth::AuthClient>& auth() const { return auth_; }
  const http::Client& http() const { return http_; }

  // GET /v1/session: "Signed in (account …). Talvo is ready." or why not.
  std::expected<std::string, base::Error> session_status() const;
  // POST /v1/stats/backfill when there is something to backfill, then GET /v1/stats.
  std::expected<history::AccountUsage, base::Error> account_stats(std::optional<std::string> account,
                                                                  std::vector<history::WordCount> backfill) override;
  // PUT /v1/settings with the object, or GET without one.
  std::expected<json::Value, base::Error> sync_settings(std::optional<std::string> account,
                                                        std::optional<json::Value> push) override;
  // PUT /v1/dictionary with the update, or GET without one; a refused revision is a DictionaryConflict.
  std::expected<api::dictionary_model::DictionarySnapshot, base::Error> sync_dictionary(
      std::optional<std::string> account, std::optional<api::dictionary_model::DictionaryUpdate> update) const;
  // PUT /v1/snippets with the update, or GET without one; a refused revision is a SnippetConflict.
  std::expected<api::snippet_model::SnippetSnapshot, base::Error> sync_snippets(
      std::optional<std::string> account, std::optional<api::snippet_model::SnippetsUpdate> update) override;

  // POST /v1/reports.
  std::expected<void, base::Error> send_report(std::optional<std::string> account, const Report& report) const;
  // DELETE /v1/reports/<request id>.
  std::expected<void, base::Error> take_back_report(std::optional<std::string> account,
                                                    const base::Uuid& request_id) const;
  // POST /v1/billing/portal or /v1/billing/checkout: the page to open.
  std::expected<Page, base::Error> billing_page(std::optional<std::string> account, BillingKind kind) const;
  // The same for the local store: the page's address.
  std::expected<std::string, base::Error> billing_page(std::optional<std::string> account, bool portal) override;

  // POST /v1/latency with up to 50 samples.
  std::expected<void, base::Error> upload_latency(const std::optional<std::string>& account_id,
                                                  std::span<const latency::Sample> samples) override;

  // The steps every request shares.
  // A bearer token for the work's account; the sign-in error otherwise.
  std::expected<std::string, base::Error> token(std::optional<std::string>& account) const;
  // "/v1/..." under the origin.
  std::string url(std::string_view path) const { return api_origin_ + std::string(path); }
  // The service refused `token` (401): it is dropped and the session error returned.
  base::Error session_expired(std::string_view token) const;

  ApiClient(std::string api_origin, http::Client http, std::shared_ptr<auth::AuthClient> auth);

 private:
  std::string api_origin_;
  http::Client http_;
  std::shared_ptr<auth::AuthClient> auth_;
};

// Appends talvo-time-zone when the system's zone is known.
void add_time_zone(std::vector<http::Header>& headers);
// Authorization: Bearer <token>.
http::Header bearer(std::string_view token);

}  // namespace talvo::transcription
