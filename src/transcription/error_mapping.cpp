/*
 * Turns a failed answer of the service into an error with a sentence for the user. map_api_error
 * reads the code from the JSON body, picks the sentence by status and code, and then decides
 * separately whether the error is a TemporaryFailure. An unreadable body is no failure of its own:
 * it gives an empty code, and the status alone decides.
 */
#include "transcription/error_mapping.h"

#include <array>
#include <string_view>

#include "json/reader.h"
#include "json/value.h"
#include "transcription/temporary_failure.h"

namespace talvo::transcription {
namespace {

constexpr std::string_view kTimeZone = "Set your device time zone, then restart Talvo.";
constexpr std::string_view kNotAccepted = "Talvo could not accept this recording or its duration.";
constexpr std::string_view kNotFinished = "Talvo could not finish this request. Retry will not charge you twice.";

// Codes of answers that the speech provider behind the service refused for
// good: sending the recording again would fail the same way.
constexpr std::array<std::string_view, 4> kUpstreamFinal = {"upstream_rejected", "upstream_request_error",
                                                            "upstream_empty_transcript", "upstream_invalid_response"};

// A code matters only for 400, 409 and 429; an unknown one gets the status's general sentence.
// Statuses without a case, such as 404 or 500, share kNotFinished.
std::string sentence_for(int status, std::string_view code) {
  switch (status) {
    case 400:
      return std::string(code == "invalid_account_timezone" ? kTimeZone : kNotAccepted);
    case 402:
      return "Your Talvo usage allowance has been reached.";
    case 403:
      return "Talvo denied access for this account.";
    case 409:
      if (code == "account_timezone_required") return std::string(kTimeZone);
      if (code == "account_request_in_progress") {
        return "Another recording is still in progress. Try again when it finishes.";
      }
      return "This recording was already sent. You will not be billed twice.";
    case 413:
      return "Recording exceeds Talvo's upload limit.";
    case 415:
    case 422:
      return std::string(kNotAccepted);
    case 429:
      if (code == "daily_word_limit_reached") {
        return "Your " + std::to_string(kDailyWordAllowance) + "-word daily allowance has been reached.";
      }
      return std::string(kBusy);
    case 503:
      return std::string(kBusy);
    default:
      return std::string(kNotFinished);
  }
}

// Independent of the sentence: 503 with upstream_rejected still reads as busy but is final, while
// 502 without a code is retryable.
bool retryable(int status, std::string_view code) {
  if (status != 429 && (status < 500 || status > 599)) return false;
  for (auto final_code : kUpstreamFinal) {
    if (code == final_code) return false;
  }
  // The daily allowance is used up, so trying again shortly would not help; other 429 answers
  // pass.
  return !(status == 429 && code == "daily_word_limit_reached");
}

}  // namespace

std::string read_error_code(const http::Response& response) {
  // The client keeps only the first bytes of an error body; cut here too, so
  // a longer body fails to parse whoever read it.
  std::string_view body(response.body);
  // For example, a body of 9,000 bytes loses its last 808.
  if (body.size() > kErrorBodyLimit) body = body.substr(0, kErrorBodyLimit);
  json::Reader reader(body);
  auto value = json::Value::from_json(reader);
  // finish() also refuses text after the first value, so {"error":...}trailing yields no code.
  if (!value || !reader.finish()) return {};
  const auto* object = value->as_object();
  if (object == nullptr) return {};
  auto error = object->find("error");
  // Each level is checked for its type before use, as the body may be any JSON: {"error":"x"} or a
  // numeric code gives an empty result.
  if (error == object->end() || error->second.as_object() == nullptr) return {};
  const auto& inner = *error->second.as_object();
  auto code = inner.find("code");
  if (code == inner.end() || code->second.as_string() == nullptr) return {};
  return *code->second.as_string();
}

base::Error map_api_error(const http::Response& response) {
  const std::string code = read_error_code(response);
  std::string sentence = sentence_for(response.status, code);
  // The type carries the retry decision; the sentence is the same either way.
  if (retryable(response.status, code)) return base::Error::of(TemporaryFailure{std::move(sentence)});
  return base::Error(std::move(sentence));
}

}  // namespace talvo::transcription
