/*
 * Carries out the account calls of ApiClient: session status, statistics, settings, dictionary and
 * snippets. Each call obtains a bearer token, builds a request with its own limit on the answer's
 * size, sends it, and sorts the outcome into send failures, a 401, other failing statuses and at
 * last the parsed body. Dictionary and snippet updates are checked before the token is asked for,
 * so a bad one fails without a request. Parsed answers are checked again before they are returned,
 * and a conflict comes back as a typed error that a caller can tell from a plain message.
 */
#include "transcription/api_client.h"

#include <limits>

#include "api/dictionary_model/conflicts.h"
#include "api/dictionary_model/dictionary_rules.h"
#include "api/snippet_model/validate.h"
#include "json/reader.h"
#include "json/writer.h"
#include "transcription/error_mapping.h"
#include "transcription/request_steps.h"
#include "transcription/temporary_failure.h"
#include "transcription/service_responses.h"

namespace talvo::transcription {
namespace {

using api::dictionary_model::DictionaryConflict;
using api::dictionary_model::DictionarySnapshot;
using api::dictionary_model::DictionaryUpdate;
using api::dictionary_model::SnippetConflict;
using api::snippet_model::SnippetSnapshot;
using api::snippet_model::SnippetsUpdate;

constexpr std::string_view kUnreachable = "Could not reach Talvo. Retry will not charge you twice.";
constexpr std::size_t kLargestSessionBody = 1u << 20;  // a status is a few bytes; more is not one
constexpr std::size_t kStatsLimit = 65'536;
constexpr std::size_t kSettingsLimit = 16'384;
constexpr std::size_t kDictionaryLimit = 131'072;
constexpr std::size_t kSnippetsLimit = 4'194'304;
constexpr std::size_t kDictionaryUpdateLimit = 65'536;
// Applies to the serialised JSON, not the bare texts, so field names, quotes and escapes count
// towards the 2 MiB (2 × 1,048,576 bytes).
constexpr std::size_t kSnippetsUpdateLimit = 2'097'152;
// One below the largest 64-bit value, because the answer to an update must carry a higher revision
// than the expected one; at the maximum no such number would exist.
constexpr std::int64_t kLargestDictionaryRevision = std::numeric_limits<std::int64_t>::max() - 1;

constexpr std::string_view kSettingsUnreachable = "Could not reach Talvo to sync settings.";
constexpr std::string_view kSettingsUnreadable = "Talvo returned unreadable settings.";
constexpr std::string_view kDictionaryUnreachable =
    "Could not reach your dictionary. Check your connection and try again.";
constexpr std::string_view kDictionaryUnreadable = "Talvo returned an unreadable dictionary. Try again.";
constexpr std::string_view kSnippetsUnreachable = "Could not reach Talvo. Check your connection and try again.";
constexpr std::string_view kSnippetsUnreadable = "Talvo returned unreadable snippets. Try again.";
constexpr std::string_view kSnippetsTooLarge =
    "Snippets can total at most 2 MB. Shorten or delete a snippet, then try again.";
constexpr std::string_view kTimeZoneNeeded =
    "Talvo needs your device time zone. Check your operating system time zone settings, then restart Talvo.";

// Sets what the calls share. The caller still has to add the headers and max_body, and a time
// limit where it wants its own.
http::Request request(const ApiClient& client, std::string method, std::string_view path) {
  http::Request r;
  r.method = std::move(method);
  r.url = client.url(path);
  r.error_body_keep = kErrorBodyLimit;
  return r;
}

// Session and statistics: a lost connection may pass, so it is retryable;
// other failing answers read as the transcription errors do, but plain.
std::optional<base::Error> status_failure(const ApiClient& client, std::string_view token,
                                          const std::expected<http::Response, http::SendFailure>& sent) {
  if (!sent) return base::Error::of(TemporaryFailure{std::string(kUnreachable)});
  // Taken out before the general status check, so that a 401 reaches session_expired with the very
  // token that was sent.
  if (sent->status == 401) return client.session_expired(token);
  if (!successful(*sent)) return base::Error(map_api_error(*sent).message());
  return std::nullopt;
}

// The dictionary and the snippets are each one revisioned set: a GET reads it,
// a PUT with a JSON body changes it. Both send the same headers in the same order.
http::Request set_request(const ApiClient& client, std::string_view path, std::string body, std::size_t max_body,
                          std::string_view token) {
  // The body alone picks the method. A caller that wants a change must pass serialised JSON, which
  // is not empty even when the set it describes is.
  const bool change = !body.empty();
  auto r = request(client, change ? "PUT" : "GET", path);
  if (change) {
    r.headers.push_back({"Content-Type", "application/json"});
    r.body = std::move(body);
  }
  add_time_zone(r.headers);
  r.timeout = kAccountDataTimeLimit;
  r.headers.push_back(bearer(token));
  r.max_body = max_body;
  return r;
}

}  // namespace

std::expected<std::string, base::Error> ApiClient::session_status() const {
  std::optional<std::string> account;
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto r = request(*this, "GET", "/v1/session");
  add_time_zone(r.headers);
  r.headers.push_back(bearer(*bearer_token));
  r.max_body = kLargestSessionBody;
  auto sent = http_.send(r);
  constexpr std::string_view kUnreadable = "Talvo returned an unreadable session status.";
  // Only a transport failure goes on to status_failure and becomes retryable. An answer that was
  // too large or could not be read is reported as unreadable, with its cause.
  if (!sent && sent.error() != http::SendFailure::transport) return base::fail(with_cause(kUnreadable, sent.error()));
  if (auto failure = status_failure(*this, *bearer_token, sent)) return base::fail(std::move(*failure));
  auto status = SessionStatus::from_json(sent->body);
  if (!status) return base::fail(status.error().context(std::string(kUnreadable)));
  // An answer without an account id does not fail the call; the message then says "unknown".
  const std::string label = status->account_id ? auth::short_account_id(*status->account_id) : "unknown";
  // A well-formed answer can still be a failure here, so a returned string means both signed in
  // and ready.
  if (!status->ready) {
    return base::fail("Signed in (account " + label + "), but this Talvo account is not ready to transcribe.");
  }
  return "Signed in (account " + label + "). Talvo is ready.";
}

std::expected<history::AccountUsage, base::Error> ApiClient::account_stats(std::optional<std::string> account,
                                                                           std::vector<history::WordCount> backfill) {
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  // Sent before the read below, so the statistics are asked for once the service has accepted
  // these counts. If this request fails, the call ends and the GET is not sent.
  if (!backfill.empty()) {
    auto r = request(*this, "POST", "/v1/stats/backfill");
    add_time_zone(r.headers);
    r.timeout = kAccountDataTimeLimit;
    r.headers.push_back(bearer(*bearer_token));
    r.headers.push_back({"Content-Type", "application/json"});
    json::write_record_list(r.body, std::span<const history::WordCount>(backfill));
    r.max_body = kStatsLimit;
    auto sent = http_.send(r);
    // The answer's body is not used, so failing to read it fails like a lost connection.
    if (auto failure = status_failure(*this, *bearer_token, sent)) return base::fail(std::move(*failure));
  }
  auto r = request(*this, "GET", "/v1/stats");
  add_time_zone(r.headers);
  r.timeout = kAccountDataTimeLimit;
  r.headers.push_back(bearer(*bearer_token));
  r.max_body = kStatsLimit;
  auto sent = http_.send(r);
  // These two failures concern the answer's body and must be handled first, because status_failure
  // turns any send failure into a retryable lost connection.
  if (!sent && sent.error() == http::SendFailure::too_large) return base::fail("Account stats response is too large.");
  if (!sent && sent.error() == http::SendFailure::body) return base::fail(plain(failure_text(sent.error())));
  if (auto failure = status_failure(*this, *bearer_token, sent)) return base::fail(std::move(*failure));
  auto usage = json::read_document(sent->body, [](json::Reader& reader) {
    return history::AccountUsage::from_json(reader);
  });
  if (!usage) return base::fail(usage.error());
  // The count is checked apart from the parsing: six or eight well-formed days are refused as
  // well.
  if (usage->days.size() != 7) return base::fail("Account stats must contain seven dates.");
  return std::move(*usage);
}

std::expected<json::Value, base::Error> ApiClient::sync_settings(std::optional<std::string> account,
                                                                 std::optional<json::Value> push) {
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  // A given value is pushed with PUT and an absent one means a plain read; both return the
  // settings object from the answer. Unlike the other requests here, this one carries no time zone
  // header.
  auto r = request(*this, push ? "PUT" : "GET", "/v1/settings");
  if (push) {
    r.headers.push_back({"Content-Type", "application/json"});
    push->to_json(r.body);
  }
  r.timeout = kAccountDataTimeLimit;
  r.headers.push_back(bearer(*bearer_token));
  r.max_body = kSettingsLimit;
  auto sent = http_.send(r);
  if (!sent) {
    // Each case returns, which keeps a failed send from reaching sent->status below. A new
    // SendFailure value needs a case of its own here.
    switch (sent.error()) {
      case http::SendFailure::transport:
        return base::fail(with_cause(kSettingsUnreachable, sent.error()));
      case http::SendFailure::too_large:
        return base::fail("Talvo returned too many settings.");
      case http::SendFailure::body:
        return base::fail(with_cause("Could not read settings from Talvo.", sent.error()));
    }
  }
  if (sent->status == 401) return base::fail(session_expired(*bearer_token));
  if (!successful(*sent)) return base::fail("Talvo could not sync settings (HTTP " + std::to_string(sent->status) + ").");
  auto object = json::read_document(sent->body, [](json::Reader& reader) -> json::Result<json::Value> {
    auto value = json::Value::from_json(reader);
    // An answer such as [] or 5 is valid JSON but not a settings object. Refusing it inside the
    // callback makes it an ordinary read error, which gets the same context as malformed JSON.
    if (value && value->as_object() == nullptr) {
      return std::unexpected(base::Error("expected a settings object, found " + json::describe(*value)));
    }
    return value;
  });
  if (!object) return base::fail(object.error().context(std::string(kSettingsUnreadable)));
  return std::move(*object);
}

std::expected<DictionarySnapshot, base::Error> ApiClient::sync_dictionary(
    std::optional<std::string> account, std::optional<DictionaryUpdate> update) const {
  std::string body;
  if (update) {
    if (update->expected_revision < 0 || update->expected_revision > kLargestDictionaryRevision) {
      return base::fail("The dictionary revision is invalid.");
    }
    if (auto ok = api::dictionary_model::validate_dictionary_word(update->words); !ok) return base::fail(ok.error());
    update->to_json(body);
    // Measured after serialising, since the JSON syntax around the words counts towards the limit
    // too.
    if (body.size() > kDictionaryUpdateLimit) return base::fail("The dictionary request is too large.");
  }
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto sent = http_.send(set_request(*this, "/v1/dictionary", std::move(body), kDictionaryLimit, *bearer_token));
  // An answer over the size limit did arrive, so it is called unreadable; the remaining send
  // failures get the advice to check the connection.
  if (!sent && sent.error() == http::SendFailure::too_large) return base::fail(kDictionaryUnreadable);
  if (!sent) return base::fail(kDictionaryUnreachable);
  if (sent->status == 401) return base::fail(session_expired(*bearer_token));
  if (successful(*sent)) {
    auto snapshot = json::read_document(sent->body, [](json::Reader& reader) {
      return DictionarySnapshot::from_json(reader);
    });
    // The words must pass the same check as an outgoing update. After an update that expected
    // revision 7, the answer must show 8 or more, so 7 is refused; a plain read accepts any
    // revision from 0 up.
    if (!snapshot || snapshot->revision < 0 || !api::dictionary_model::validate_dictionary_word(snapshot->words) ||
        (update && snapshot->revision <= update->expected_revision)) {
      return base::fail(kDictionaryUnreadable);
    }
    return std::move(*snapshot);
  }
  const std::string code = read_error_code(*sent);
  switch (sent->status) {
    case 409:
      // The status alone is not enough for the typed conflict; the error code in the body must
      // name it.
      if (code == "dictionary_conflict") return base::fail(base::Error::of(DictionaryConflict{}));
      return base::fail(kDictionaryUnreachable);
    case 400:
    case 413:
    case 422:
      return base::fail("Talvo could not accept the dictionary. Check its words and size.");
    case 403:
      return base::fail("Talvo denied access to this dictionary.");
    case 429:
    case 503:
      return base::fail(kBusy);
    default:
      return base::fail(kDictionaryUnreachable);
  }
}

std::expected<SnippetSnapshot, base::Error> ApiClient::sync_snippets(std::optional<std::string> account,
                                                                     std::optional<SnippetsUpdate> update) {
  std::string body;
  if (update) {
    // A negative revision is refused before anything is sent, with the same message as an
    // unreadable answer.
    if (update->expected_revision < 0) return base::fail(kSnippetsUnreadable);
    if (auto ok = api::snippet_model::validate_snippets(update->snippets); !ok) return base::fail(ok.error());
    update->to_json(body);
    if (body.size() > kSnippetsUpdateLimit) return base::fail(kSnippetsTooLarge);
  }
  auto bearer_token = token(account);
  if (!bearer_token) return base::fail(bearer_token.error());
  auto sent = http_.send(set_request(*this, "/v1/snippets", std::move(body), kSnippetsLimit, *bearer_token));
  if (!sent && sent.error() == http::SendFailure::too_large) return base::fail(kSnippetsUnreadable);
  if (!sent) return base::fail(kSnippetsUnreachable);
  if (sent->status == 401) return base::fail(session_expired(*bearer_token));
  if (successful(*sent)) {
    auto snapshot = json::read_document(sent->body, [](json::Reader& reader) {
      return SnippetSnapshot::from_json(reader);
    });
    // This check covers reads and updates alike; the comparison with the expected revision follows
    // for updates alone.
    if (!snapshot || snapshot->revision < 0 || !api::snippet_model::validate_snippets(snapshot->snippets)) {
      return base::fail(kSnippetsUnreadable);
    }
    if (update) {
      // An import the service had applied already leaves the revision where it was.
      const bool moved = snapshot->revision > update->expected_revision;
      // With revision 4 expected, an answer of 5 passes with or without an import id, 4 passes
      // only with one, and 3 is refused.
      const bool same_import = update->import_id && snapshot->revision == update->expected_revision;
      if (!moved && !same_import) return base::fail(kSnippetsUnreadable);
    }
    return std::move(*snapshot);
  }
  const std::string code = read_error_code(*sent);
  switch (sent->status) {
    case 400:
      // The service uses 400 for a bad time zone as well as for bad snippets, so the code decides
      // which advice the user gets.
      if (code == "invalid_account_timezone") return base::fail(kTimeZoneNeeded);
      return base::fail("Talvo could not accept these snippets. Check the phrase and text, then try again.");
    case 403:
      return base::fail("Talvo denied access for this account.");
    case 409:
      if (code == "account_timezone_required") return base::fail(kTimeZoneNeeded);
      // Any 409 other than the time zone one counts as a conflict, whatever its code, unlike in
      // sync_dictionary.
      return base::fail(base::Error::of(SnippetConflict{}));
    case 413:
      // The same text as for the local size check, so the advice does not depend on which side
      // found the snippets too large.
      return base::fail(kSnippetsTooLarge);
    case 422:
      return base::fail("Talvo could not accept these snippets. Check the phrase and text, then try again.");
    case 429:
    case 503:
      return base::fail(kBusy);
    default:
      return base::fail("Talvo could not sync snippets. Try again.");
  }
}

}  // namespace talvo::transcription
