/*
 * Sends and takes back user reports and fetches the address of a billing page. Each call gets a
 * token first and returns its error without sending if there is none, then builds the request with
 * a shared helper and turns the outcome into a sentence. Reports ignore the answer's body, while
 * billing needs it, so the two treat an unreadable body differently. A 401 always goes through
 * session_expired with the token that was refused.
 */
#include "transcription/reports.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"
#include "transcription/api_client.h"
#include "transcription/error_mapping.h"
#include "transcription/request_steps.h"

namespace talvo::transcription {
namespace {

constexpr std::chrono::seconds kReportTimeLimit{30};
constexpr std::chrono::seconds kTakeBackTimeLimit{10};
constexpr std::chrono::seconds kBillingTimeLimit{20};
constexpr std::size_t kPageLimit = 8192;
constexpr std::string_view kReportUnreachable = "Could not reach Talvo. Try again.";
constexpr std::string_view kBillingUnreachable = "Could not reach Talvo. Check your connection and try again.";
constexpr std::string_view kPageUnreadable = "Talvo returned an unreadable billing page.";

// Standard alphabet with "=" padding, no line breaks.
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of 3 bytes becomes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes into 24 bits. The cast to an unsigned byte comes first because char may be
    // signed, and a byte above 127 would otherwise spread ones over the higher bits.
    const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    // Cuts the 24 bits into four 6-bit indexes: "Man" gives 19, 22, 5 and 46, which is "TWFu". The
    // first needs no mask, as nothing lies above bit 23.
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  // One or two bytes are left; the missing ones count as zero bits and "=" fills the group. "M"
  // becomes "TQ==" and "Ma" becomes "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Holds what the three calls have in common; the caller adds a body and its content type where
// needed.
http::Request request(const ApiClient& client, std::string method, std::string_view path,
                      std::chrono::seconds limit, std::string_view token) {
  http::Request r;
  r.method = std::move(method);
  r.url = client.url(path);
  r.timeout = limit;
  r.headers.push_back(bearer(token));
  r.max_body = kPageLimit;
  // Keeps as much of an error body as read_error_code looks at, so the billing call can find the
  // code.
  r.error_body_keep = kErrorBodyLimit;
  return r;
}

}  // namespace

void Report::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_uuid("request_id", request_id);
  o.field_opt_str("heard", heard);
  o.field_str("pasted", pasted);
  o.field_str("meant", meant);
  o.field_str("reason", reason);
  o.field_str_list("rules", rules);
  o.field_str("app_version", app_version);
  // The recording is raw bytes, which a JSON string cannot carry, so it goes out as base64. A
  // report without one passes on the absence and not an empty text.
  o.field_opt_str("audio", audio ? std::optional<std::string>(base64(*audio)) : std::nullopt);
  o.end();
}

// The last segment of the request path, so these words must match the service's routes.
std::string_view billing_path(BillingKind kind) { return kind == BillingKind::portal ? "portal" : "checkout"; }

// Fails on text that is not JSON, on a value other than an object, and on a url that cannot be
// read as text.
std::expected<Page, base::Error> Page::from_json(std::string_view body) {
  return json::read_document(body, [](json::Reader& r) -> std::expected<Page, base::Error> {
    static constexpr json::Field kFields[] = {{"url", true}};
    // An object only: the array form that other records accept is no page.
    if (r.peek_type() != json::Type::object) return std::unexpected(r.wrong_type("struct Page"));
    Page page;
    auto ok = json::read_record(r, "struct Page", kFields, json::Strictness::lenient,
                                [&](std::size_t) { return json::read_into(r, page.url); });
    if (!ok) return std::unexpected(ok.error());
    return page;
  });
}

namespace {

// Reports are sent and taken back without reading the answer's body, so only a
// lost connection counts as unreachable; a failing status names its code.
std::expected<void, base::Error> report_answer(const ApiClient& client, std::string_view token,
                                               const std::expected<http::Response, http::SendFailure>& sent,
                                               std::string_view failed, std::string_view tail) {
  if (!sent && sent.error() == http::SendFailure::transport) {
    return base::fail(with_cause(kReportUnreachable, sent.error()));
  }
  // Here an answer did arrive and only its body was unusable, which counts as sent.
  if (!sent) return {};
  if (sent->status == 401) return base::fail(client.session_expired(token));
  if (!successful(*sent)) {
    // The parts join to, for example, "Talvo could not save the report (HTTP 500). Try again."
    return base::fail(plain(std::string(failed) + " (HTTP " + std::to_string(sent->status) + ")" + std::string(tail)));
  }
  return {};
}

}  // namespace

// The account is taken by value, so token gets a variable of its own to work with.
std::expected<void, base::Error> ApiClient::send_report(std::optional<std::string> account,
                                                        const Report& report) const {
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto r = request(*this, "POST", "/v1/reports", kReportTimeLimit, *bearer_token);
  r.headers.push_back({"Content-Type", "application/json"});
  // Written straight into the request's body, so a long recording is not copied once more.
  report.to_json(r.body);
  return report_answer(*this, *bearer_token, http_.send(r), "Talvo could not save the report", ". Try again.");
}

// The report is named by the id it was sent with, in the path, so the request has no body.
std::expected<void, base::Error> ApiClient::take_back_report(std::optional<std::string> account,
                                                             const base::Uuid& request_id) const {
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto r = request(*this, "DELETE", "/v1/reports/" + base::format_uuid(request_id), kTakeBackTimeLimit,
                   *bearer_token);
  return report_answer(*this, *bearer_token, http_.send(r), "Talvo could not take back the report", ".");
}

// Asks the service for the page's address and returns it; nothing is opened here.
std::expected<Page, base::Error> ApiClient::billing_page(std::optional<std::string> account,
                                                         BillingKind kind) const {
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto r = request(*this, "POST", "/v1/billing/" + std::string(billing_path(kind)), kBillingTimeLimit,
                   *bearer_token);
  auto sent = http_.send(r);
  if (!sent && sent.error() == http::SendFailure::transport) return base::fail(plain(kBillingUnreachable));
  // Unlike for reports, an unusable body is an error even after a success, because the address is
  // in it.
  if (!sent) return base::fail(with_cause(kPageUnreadable, sent.error()));
  if (sent->status == 401) return base::fail(session_expired(*bearer_token));
  if (successful(*sent)) {
    auto page = Page::from_json(sent->body);
    // The sentence becomes the message and the parser's own error stays behind it as the cause.
    if (!page) return base::fail(page.error().context(std::string(kPageUnreadable)));
    return std::move(*page);
  }
  // From here the code alone picks the sentence and the status plays no part. An unknown or absent
  // code ends in the general one.
  const std::string code = read_error_code(*sent);
  if (code == "billing_disabled" || code == "purchases_off") return base::fail(plain("Unlimited is not available right now."));
  if (code == "no_subscription") return base::fail(plain("There is no subscription to manage."));
  if (code == "already_subscribed") return base::fail(plain("You already have Unlimited."));
  return base::fail(plain("Could not open the billing page. Try again."));
}

// Passing a BillingKind selects the overload above, so this one does not call itself. Errors pass
// through unchanged, and of the page only the address is returned.
std::expected<std::string, base::Error> ApiClient::billing_page(std::optional<std::string> account, bool portal) {
  auto page = billing_page(std::move(account), portal ? BillingKind::portal : BillingKind::checkout);
  if (!page) return std::unexpected(page.error());
  return std::move(page->url);
}

}  // namespace talvo::transcription
