/*
 * Checks the sentence and the retry decision for each handled status, and the strictness with
 * which the error code is read. Answers are built in memory by two small helpers, so no service or
 * HTTP client takes part. The last test covers a body longer than the limit, where losing the code
 * changes the outcome.
 */
#include "transcription/error_mapping.h"

#include <gtest/gtest.h>

#include "transcription/temporary_failure.h"

namespace talvo::transcription {
namespace {

// The status is narrowed to the response's 16-bit field, which holds every HTTP status used here.
http::Response error_answer(int status, std::string body) {
  http::Response r;
  r.status = static_cast<std::uint16_t>(status);
  r.body = std::move(body);
  return r;
}

// Inserts the code without JSON escaping, so it suits only plain codes like those below.
std::string code_body(std::string_view code) { return R"({"error":{"code":")" + std::string(code) + R"("}})"; }

TEST(ErrorMapping, EveryStatusAndCodeHasItsSentenceAndKind) {
  // Local copies of the sentences hide the namespace's own kBusy, so rewording that constant fails
  // the test.
  constexpr std::string_view kTimeZone = "Set your device time zone, then restart Talvo.";
  constexpr std::string_view kAccept = "Talvo could not accept this recording or its duration.";
  constexpr std::string_view kBusy = "Talvo is busy. Wait before you try again.";
  constexpr std::string_view kFinish = "Talvo could not finish this request. Retry will not charge you twice.";
  // The sentence and the retry flag are separate columns because they vary independently: 503
  // gives the busy sentence in both rows, yet only the one without an upstream code is retryable.
  // Rows with an odd body, such as a numeric code, show the fallback to the status alone.
  struct Case {
    int status;
    std::string body;
    std::string_view sentence;
    bool retryable;
  } cases[] = {
      {400, code_body("invalid_account_timezone"), kTimeZone, false},
      {400, R"({"error":{"code":7}})", kAccept, false},
      {400, "", kAccept, false},
      {402, "", "Your Talvo usage allowance has been reached.", false},
      {403, code_body("anything"), "Talvo denied access for this account.", false},
      {409, code_body("account_timezone_required"), kTimeZone, false},
      {409, code_body("account_request_in_progress"),
       "Another recording is still in progress. Try again when it finishes.", false},
      {409, R"({"error":"x"})", "This recording was already sent. You will not be billed twice.", false},
      {413, "", "Recording exceeds Talvo's upload limit.", false},
      {415, "", kAccept, false},
      {422, "", kAccept, false},
      {429, code_body("daily_word_limit_reached"), "Your 500-word daily allowance has been reached.", false},
      {429, "{}", kBusy, true},
      {503, "", kBusy, true},
      {503, code_body("upstream_rejected"), kBusy, false},
      {502, code_body("upstream_rejected"), kFinish, false},
      {502, code_body("upstream_request_error"), kFinish, false},
      {500, code_body("upstream_empty_transcript"), kFinish, false},
      {504, code_body("upstream_invalid_response"), kFinish, false},
      {502, "", kFinish, true},
      {500, "not json", kFinish, true},
      {404, "", kFinish, false},
      {302, "", kFinish, false},
  };
  for (const auto& c : cases) {
    auto error = map_api_error(error_answer(c.status, c.body));
    EXPECT_EQ(error.message(), c.sentence) << c.status << " " << c.body;
    // TemporaryFailure as the error's type is what marks it retryable.
    EXPECT_EQ(error.is<TemporaryFailure>(), c.retryable) << c.status << " " << c.body;
  }
}

TEST(ErrorMapping, TheCodeIsReadOnlyFromItsOneShape) {
  // Extra members and surrounding spaces are tolerated. A code at the top level, inside an array,
  // of another type or followed by more text reads as empty.
  struct Case {
    std::string body;
    std::string code;
  } cases[] = {
      {code_body("dictionary_conflict"), "dictionary_conflict"},
      {R"( {"other":1,"error":{"code":"x","more":[1]}} )", "x"},
      {R"({"error":{"code":null}})", ""},
      {R"({"error":["code"]})", ""},
      {R"({"code":"x"})", ""},
      {R"([{"error":{"code":"x"}}])", ""},
      {code_body("x") + "trailing", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error_code(error_answer(409, c.body)), c.code) << c.body;
}

TEST(ErrorMapping, ALongErrorBodyIsCutAndThenFailsToParse) {
  // A valid code member first, then padding to 9,000 bytes: cut at 8,192, it no longer parses.
  std::string body = R"({"error":{"code":"daily_word_limit_reached"},"pad":")";
  // The opening part is 52 bytes and the closing quote and brace are 2, so 8,946 letters fill the
  // body to 9,000. The cut at 8,192 falls inside this padding and leaves its string open.
  body += std::string(9000 - body.size() - 2, 'p') + "\"}";
  ASSERT_EQ(body.size(), 9000u);
  EXPECT_EQ(read_error_code(error_answer(429, body)), "");
  auto error = map_api_error(error_answer(429, body));
  // With its code readable, this 429 would be the final daily allowance error. Without it, the
  // answer counts as an ordinary, retryable busy one.
  EXPECT_EQ(error.message(), "Talvo is busy. Wait before you try again.");
  EXPECT_TRUE(error.is<TemporaryFailure>());
}

}  // namespace
}  // namespace talvo::transcription
