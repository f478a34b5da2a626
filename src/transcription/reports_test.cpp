#include "transcription/reports.h"

#include <gtest/gtest.h>

#include "transcription/api_client.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::transcription {
namespace {

using testing::stand_in_service;

// Must stay a valid lower-case UUID: report() dereferences the parsed value unchecked, and the
// tests compare the formatted id with this very text.
constexpr std::string_view kRequestId = "0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65";

// Varies only the two optional members; equal arguments give equal JSON.
Report report(std::optional<std::string> heard, std::optional<std::string> audio) {
  return Report{*base::parse_uuid(kRequestId), std::move(heard), "pasted text", "meant text", "changed_words",
                {"numbers", "self-corrections"}, "1.2.3", std::move(audio)};
}

// The audio bytes need an explicit length because the first one is zero. 00 FF 10 splits into the
// six-bit groups 0, 15, 60 and 16, which Base64 writes as A, P, 8 and Q. An absent optional must
// appear as null, not be left out.
TEST(ReportRecord, EveryKeyInOrderWithNullsAndBase64) {
  struct Case {
    Report report;
    std::string json;
  } cases[] = {
      {report(std::nullopt, std::nullopt),
       R"({"request_id":"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65","heard":null,"pasted":"pasted text",)"
       R"("meant":"meant text","reason":"changed_words","rules":["numbers","self-corrections"],)"
       R"("app_version":"1.2.3","audio":null})"},
      {report("heard", std::string("\x00\xff\x10", 3)),
       R"({"request_id":"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65","heard":"heard","pasted":"pasted text",)"
       R"("meant":"meant text","reason":"changed_words","rules":["numbers","self-corrections"],)"
       R"("app_version":"1.2.3","audio":"AP8Q"})"},
  };
  for (const auto& c : cases) {
    std::string out;
    c.report.to_json(out);
    EXPECT_EQ(out, c.json);
  }
  // One, two and three bytes cover each padding length: "M" fills two characters and takes "==",
  // "Man" fills four and takes none. Empty but present audio must give "", which keeps it apart
  // from the null of absent audio.
  struct Padding {
    std::string bytes, base64;
  } paddings[] = {{"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"", ""}};
  for (const auto& p : paddings) {
    std::string out;
    report(std::nullopt, p.bytes).to_json(out);
    EXPECT_NE(out.find(R"("audio":")" + p.base64 + "\""), std::string::npos) << p.bytes;
  }
}

// A case without a url must fail to parse. An unknown key and surrounding blanks are accepted,
// while a repeated url, a missing one, a number, the array form and text after the object are
// refused.
TEST(ReportRecord, BillingPages) {
  struct Case {
    std::string body;
    std::optional<std::string> url;
  } cases[] = {
      {R"({"url":"x","other":1})", "x"},
      {R"( {"url":"https://pay.example/a"} )", "https://pay.example/a"},
      {R"({"url":"a","url":"b"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"url":7})", std::nullopt},
      {R"(["https://pay.example/a"])", std::nullopt},
      {R"({"url":"a"} x)", std::nullopt},
  };
  for (const auto& c : cases) {
    auto page = Page::from_json(c.body);
    // Stops at a mismatch, so that c.url holds a value whenever the page is dereferenced below.
    ASSERT_EQ(page.has_value(), c.url.has_value()) << c.body;
    if (page) {
      EXPECT_EQ(page->url, *c.url);
    }
  }
}

class Reports : public testing::ServiceTest {};

TEST_F(Reports, SendAndTakeBack) {
  ASSERT_TRUE(api_->send_report(account_, report(std::nullopt, std::nullopt)).has_value());
  ASSERT_TRUE(api_->take_back_report(account_, *base::parse_uuid(kRequestId)).has_value());
  auto got = stand_in_service().received();
  // The fixture resets the service before the test, so the list holds just these two requests.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].method + " " + got[0].path, "POST /v1/reports");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  std::string body;
  report(std::nullopt, std::nullopt).to_json(body);
  EXPECT_EQ(got[0].body, body);
  EXPECT_EQ(got[1].method + " " + got[1].path, "DELETE /v1/reports/" + std::string(kRequestId));
  for (const auto& r : got) EXPECT_FALSE(r.header("talvo-time-zone"));

  stand_in_service().script("POST /v1/reports", R"({"status": 500})");
  auto refused = api_->send_report(account_, report(std::nullopt, std::nullopt));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Talvo could not save the report (HTTP 500). Try again.");
  // The route ends at the slash, without the id that the request path carries.
  stand_in_service().script("DELETE /v1/reports/", R"({"status": 404})");
  auto gone = api_->take_back_report(account_, *base::parse_uuid(kRequestId));
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message(), "Talvo could not take back the report (HTTP 404).");
}

TEST_F(Reports, BillingAnswersBecomeTheirSentences) {
  auto page = api_->billing_page(account_, BillingKind::checkout);
  ASSERT_TRUE(page.has_value()) << page.error().message();
  EXPECT_EQ(page->url, "https://billing.invalid/checkout");
  EXPECT_EQ(stand_in_service().received().back().path, "/v1/billing/checkout");

  // Refusals are told apart by the code in the error body: billing_disabled with 403 and
  // purchases_off with 400 share one sentence. A 500 without a code gets the general sentence, and
  // a 200 whose body is no valid page counts as unreadable.
  struct Case {
    std::string answer, sentence;
  } cases[] = {
      {R"({"status": 409, "body": "{\"error\":{\"code\":\"already_subscribed\"}}"})", "You already have Unlimited."},
      {R"({"status": 403, "body": "{\"error\":{\"code\":\"billing_disabled\"}}"})",
       "Unlimited is not available right now."},
      {R"({"status": 400, "body": "{\"error\":{\"code\":\"purchases_off\"}}"})",
       "Unlimited is not available right now."},
      {R"({"status": 404, "body": "{\"error\":{\"code\":\"no_subscription\"}}"})",
       "There is no subscription to manage."},
      {R"({"status": 500})", "Could not open the billing page. Try again."},
      {R"({"status": 200, "body": "{\"url\":\"a\",\"url\":\"b\"}"})", "Talvo returned an unreadable billing page."},
      {R"({"status": 200, "repeat": [" ", 8200]})", "Talvo returned an unreadable billing page."},
  };
  for (auto kind : {BillingKind::portal, BillingKind::checkout}) {
    for (const auto& c : cases) {
      // One answer is queued right before the one call that uses it, on the path that billing_path
      // gives for the kind.
      stand_in_service().script("POST /v1/billing/" + std::string(billing_path(kind)), c.answer);
      auto result = api_->billing_page(account_, kind);
      ASSERT_FALSE(result.has_value()) << c.answer;
      EXPECT_EQ(result.error().message(), c.sentence) << c.answer;
    }
  }
}

}  // namespace
}  // namespace talvo::transcription
