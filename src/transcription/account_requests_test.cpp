#include <gtest/gtest.h>

#include "api/dictionary_model/conflicts.h"
#include "transcription/api_client.h"
#include "transcription/temporary_failure.h"
#include "transcription/testing/stand_in_service.h"
#include "transcription/time_zone.h"

namespace talvo::transcription {
namespace {

using api::dictionary_model::DictionaryConflict;
using api::dictionary_model::DictionaryUpdate;
using api::dictionary_model::SnippetConflict;
using api::snippet_model::Snippet;
using api::snippet_model::SnippetsUpdate;
using testing::stand_in_service;

// The day is a single digit after a fixed zero, so `count` must stay at 9 or below; a tenth entry
// would read 2026-01-010. With 2 the dates are 2026-01-01 and 2026-01-02, and with 0 the result is
// "[]".
std::string seven_days(int count = 7) {
  std::string days = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) days += ",";
    days += R"({"date":"2026-01-0)" + std::to_string(i + 1) + R"(","words":1,"dictations":1,"duration_ms":1})";
  }
  return days + "]";
}

// Passing 6 keeps the text well formed but one date short, which is how the seven-date rule is
// tested.
std::string stats_body(int days = 7) { return R"({"days":)" + seven_days(days) + R"(,"purchases":false,"gift":false})"; }

// A JSON text for the stand-in's "body" member.
std::string quoted(const std::string& text) {
  // {"a":1} becomes "{\"a\":1}". Quotes and backslashes are the only characters escaped, so a line
  // break or other control character in `text` would make the script invalid JSON.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The body is JSON carried as a string inside the script's own JSON, hence the extra layer of
// quoting. Without a body the service answers with an empty one.
std::string answer(int status, const std::string& body = "") {
  return R"({"status": )" + std::to_string(status) + R"(, "body": )" + quoted(body) + "}";
}

// The code is inserted without escaping, so it must not contain quotes or backslashes.
std::string code(std::string_view c) { return R"({"error":{"code":")" + std::string(c) + R"("}})"; }

Snippet snippet(std::string id, std::string phrase, std::string text) {
  return Snippet{std::move(id), std::move(phrase), std::move(text)};
}

// Has the form of a UUID because the client checks snippet IDs before sending; "not-a-uuid" is
// refused further down.
const std::string kSnippetId = "5b0c8a3e-2f7d-4c61-9e0a-8d3b1c2f4e5a";

// Adds nothing to the fixture and only names the suite; `api_`, `account_` and `client_` are
// inherited.
class AccountData : public testing::ServiceTest {};

TEST_F(AccountData, SessionStatusNamesTheAccount) {
  // `text` chooses the branch: when set, the call must succeed with that sentence, otherwise it
  // must fail with `error`. An account that is not ready therefore counts as a failure, although
  // its answer is well formed.
  struct Case {
    std::string body;
    std::optional<std::string> text;
    std::string error;
  } cases[] = {
      {R"({"account_id":"user_2abcdefghijkLMNOP","ready":true})",
       "Signed in (account " + auth::short_account_id("user_2abcdefghijkLMNOP") + "). Talvo is ready.", ""},
      {R"({"ready":true})", "Signed in (account unknown). Talvo is ready.", ""},
      {R"({"account_id":"user_1","ready":false})", std::nullopt,
       "Signed in (account " + auth::short_account_id("user_1") +
           "), but this Talvo account is not ready to transcribe."},
      {R"({"ready":"yes"})", std::nullopt, "Talvo returned an unreadable session status."},
      // Answers of another shape are unreadable, never an account's state.
      {R"([null,true])", std::nullopt, "Talvo returned an unreadable session status."},
      {R"([])", std::nullopt, "Talvo returned an unreadable session status."},
      {R"(true)", std::nullopt, "Talvo returned an unreadable session status."},
      {R"({"ready":true} {})", std::nullopt, "Talvo returned an unreadable session status."},
  };
  for (const auto& c : cases) {
    stand_in_service().script("GET /v1/session", answer(200, c.body));
    auto status = api_->session_status();
    if (c.text) {
      ASSERT_TRUE(status.has_value()) << c.body << ": " << status.error().message();
      EXPECT_EQ(*status, *c.text);
    } else {
      ASSERT_FALSE(status.has_value()) << c.body;
      EXPECT_EQ(status.error().message(), c.error);
    }
  }
  // Kept out of the table because it also checks the error's type: callers cannot recognise a busy
  // session request by TemporaryFailure, only by its sentence.
  stand_in_service().script("GET /v1/session", answer(503));
  auto busy = api_->session_status();
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().message(), "Talvo is busy. Wait before you try again.");
  EXPECT_FALSE(busy.error().is<TemporaryFailure>()) << "the mapped sentence comes back as a plain error";
}

TEST_F(AccountData, StatisticsBackfillFirstThenTheSevenDays) {
  stand_in_service().script("GET /v1/stats", answer(200, stats_body()));
  std::vector<history::WordCount> backfill = {{"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65", 12}};
  // One call makes two requests, and the result comes from the second.
  auto usage = api_->account_stats(account_, backfill);
  ASSERT_TRUE(usage.has_value()) << usage.error().message();
  EXPECT_EQ(usage->days.size(), 7u);
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].method + " " + got[0].path, "POST /v1/stats/backfill");
  // The backfill is sent as a bare array, not wrapped in an object.
  EXPECT_EQ(got[0].body, R"([{"request_id":"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65","words":12}])");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  // Both sides are optional, so this also holds on a machine whose zone is unknown: the header is
  // then absent.
  EXPECT_EQ(got[0].header("talvo-time-zone"), system_time_zone());
  EXPECT_EQ(got[1].method + " " + got[1].path, "GET /v1/stats");

  // Empties the log; without this the count below would be 3 instead of 1.
  stand_in_service().reset();
  stand_in_service().script("GET /v1/stats", answer(200, stats_body()));
  ASSERT_TRUE(api_->account_stats(account_, {}).has_value());
  EXPECT_EQ(stand_in_service().received().size(), 1u) << "nothing to backfill: only the GET";
}

TEST_F(AccountData, StatisticsFailures) {
  std::string exact = stats_body();
  // Pads with spaces before the closing brace, where JSON ignores them, so the body stays valid
  // and only its size changes. The subtraction is unsigned, so the unpadded body has to be shorter
  // than 65,536 bytes.
  exact.insert(exact.size() - 1, std::string(65'536 - exact.size(), ' '));
  ASSERT_EQ(exact.size(), 65'536u);
  stand_in_service().script("GET /v1/stats", answer(200, exact));
  EXPECT_TRUE(api_->account_stats(account_, {}).has_value()) << "exactly 65,536 bytes are read";

  struct Case {
    std::string route, answer, error;
  } cases[] = {
      {"GET /v1/stats", answer(200, exact + " "), "Account stats response is too large."},
      {"GET /v1/stats", answer(200, stats_body(6)), "Account stats must contain seven dates."},
      {"GET /v1/stats", answer(429, code("daily_word_limit_reached")),
       "Your 500-word daily allowance has been reached."},
      {"POST /v1/stats/backfill", answer(500), "Talvo could not finish this request. Retry will not charge you twice."},
  };
  for (const auto& c : cases) {
    stand_in_service().script(c.route, c.answer);
    // The backfill is never empty here, so every round starts with the POST that the last case
    // needs.
    auto usage = api_->account_stats(account_, {{"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65", 1}});
    ASSERT_FALSE(usage.has_value()) << c.error;
    EXPECT_EQ(usage.error().message(), c.error);
  }
  // The last round must end at the POST; had the client gone on, the newest entry would be GET
  // /v1/stats.
  auto got = stand_in_service().received();
  EXPECT_EQ(got.back().path, "/v1/stats/backfill") << "a failed backfill fetches no statistics";
}

TEST_F(AccountData, SettingsArePushedAndFetched) {
  json::Value::Object push{{"numbers", json::Value("digits")}};
  auto pushed = api_->sync_settings(account_, json::Value(push));
  ASSERT_TRUE(pushed.has_value()) << pushed.error().message();
  EXPECT_EQ(*pushed, json::Value(push));
  auto fetched = api_->sync_settings(account_, std::nullopt);
  ASSERT_TRUE(fetched.has_value());
  EXPECT_EQ(*fetched, json::Value(push));
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].method, "PUT");
  EXPECT_EQ(got[0].body, R"({"numbers":"digits"})");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  // Unlike the statistics, dictionary and snippet requests, settings carry no time zone.
  EXPECT_FALSE(got[0].header("talvo-time-zone"));
  EXPECT_EQ(got[1].method, "GET");

  // Settings must be one JSON object with nothing after it, so an array and "{} {}" both fail. The
  // long value makes a valid object of 16,408 bytes, refused for size alone. The dropped answer
  // has status 200, yet gives the sentence for a failed read, not the one for an unreachable
  // service.
  struct Case {
    std::string answer, error;
  } cases[] = {
      {answer(200, "[1]"), "Talvo returned unreadable settings."},
      {answer(200, "{} {}"), "Talvo returned unreadable settings."},
      {answer(500), "Talvo could not sync settings (HTTP 500)."},
      {answer(200, "{\"k\":\"" + std::string(16'400, 'v') + "\"}"), "Talvo returned too many settings."},
      {R"({"status": 200, "body": "{\"numbers\":1}", "drop": true})", "Could not read settings from Talvo."},
  };
  for (const auto& c : cases) {
    stand_in_service().script("GET /v1/settings", c.answer);
    auto result = api_->sync_settings(account_, std::nullopt);
    ASSERT_FALSE(result.has_value()) << c.answer;
    EXPECT_EQ(result.error().message(), c.error);
  }
}

TEST_F(AccountData, DictionaryRevisionsAndConflicts) {
  // Expected revision 0 matches a dictionary that was never saved; the accepted update moves it to
  // 1.
  auto saved = api_->sync_dictionary(account_, DictionaryUpdate{0, {"Talvo", "Kubernetes"}});
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  EXPECT_EQ(saved->revision, 1);
  EXPECT_EQ(saved->words, (std::vector<std::string>{"Talvo", "Kubernetes"}));
  // Still expects 0 while the service is at 1, so the update is refused with a type that callers
  // can test for.
  auto stale = api_->sync_dictionary(account_, DictionaryUpdate{0, {"Other"}});
  ASSERT_FALSE(stale.has_value());
  EXPECT_TRUE(stale.error().is<DictionaryConflict>());
  // Fetching after the refusal shows that the stale update changed nothing.
  auto fetched = api_->sync_dictionary(account_, std::nullopt);
  ASSERT_TRUE(fetched.has_value());
  EXPECT_EQ(*fetched, *saved);
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].body, R"({"expected_revision":0,"words":["Talvo","Kubernetes"]})");
}

TEST_F(AccountData, DictionaryRefusalsBeforeAndAfterSending) {
  // Refused before anything is sent, with an account that could get no token.
  account_ = "user_someone_else";
  // Gives 201 distinct words, w0 to w200: one over the limit, with no duplicates that could be
  // refused for another reason.
  std::vector<std::string> many(201, "w");
  for (std::size_t i = 0; i < many.size(); ++i) many[i] += std::to_string(i);
  // The largest int64 is refused as well as -1: a save answers with the next revision, and that
  // value has none.
  struct Before {
    DictionaryUpdate update;
    std::string error;
  } before[] = {
      {{-1, {"a"}}, "The dictionary revision is invalid."},
      {{std::numeric_limits<std::int64_t>::max(), {"a"}}, "The dictionary revision is invalid."},
      {{0, many}, "Your dictionary can have at most 200 words or phrases."},
      // Runs of spaces count once for the word rules, but every byte is sent.
      {{0, {"a" + std::string(70'000, ' ') + "b"}}, "The dictionary request is too large."},
  };
  for (const auto& c : before) {
    // These checks must run before a token is requested; otherwise this account would produce a
    // sign-in error in place of the expected sentence.
    auto result = api_->sync_dictionary(account_, c.update);
    ASSERT_FALSE(result.has_value()) << c.error;
    EXPECT_EQ(result.error().message(), c.error);
  }
  EXPECT_TRUE(stand_in_service().received().empty());

  // Clears the unusable account so that the updates below get a token and reach the service.
  account_.reset();
  // The update expects revision 5, so a good answer has revision 6 and the word "a". Each of the
  // three 200 answers departs from that in one way: the revision did not move, there is a second
  // word, or there is an unknown member. A bare 409 gets the general sentence, since the status
  // alone does not make a DictionaryConflict.
  struct After {
    std::string answer, error;
  } after[] = {
      {answer(409), "Could not reach your dictionary. Check your connection and try again."},
      {answer(413), "Talvo could not accept the dictionary. Check its words and size."},
      {answer(403), "Talvo denied access to this dictionary."},
      {answer(503), "Talvo is busy. Wait before you try again."},
      {answer(500), "Could not reach your dictionary. Check your connection and try again."},
      {answer(200, R"({"revision":5,"words":["a"]})"), "Talvo returned an unreadable dictionary. Try again."},
      {answer(200, R"({"revision":6,"words":["a","A"]})"), "Talvo returned an unreadable dictionary. Try again."},
      {answer(200, R"({"revision":6,"words":["a"],"x":1})"), "Talvo returned an unreadable dictionary. Try again."},
  };
  for (const auto& c : after) {
    stand_in_service().script("PUT /v1/dictionary", c.answer);
    auto result = api_->sync_dictionary(account_, DictionaryUpdate{5, {"a"}});
    ASSERT_FALSE(result.has_value()) << c.answer;
    EXPECT_EQ(result.error().message(), c.error) << c.answer;
    EXPECT_FALSE(result.error().is<DictionaryConflict>());
  }
}

// Tests both sides of the size limit: 65,536 bytes of request text are sent, one more is refused.
TEST_F(AccountData, DictionaryUpdateOfExactlyTheLimitIsSent) {
  DictionaryUpdate update{0, {"ab"}};
  std::string text;
  update.to_json(text);
  // The first text is 38 bytes and already counts the letters a and b, so 65,498 spaces go between
  // them. A space needs no escape in JSON and adds exactly one byte.
  update.words[0] = "a" + std::string(65'536 - text.size(), ' ') + "b";
  // Emptied so that the size checked is that of the second text alone.
  text.clear();
  update.to_json(text);
  ASSERT_EQ(text.size(), 65'536u);
  auto saved = api_->sync_dictionary(account_, update);
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  // The revision goes from 0 to 1, still one digit, so the extra space below brings the text to
  // exactly 65,537 bytes. Using the current revision also rules out a conflict as the reason for
  // the refusal.
  update.expected_revision = saved->revision;
  update.words[0] += " ";
  account_ = "user_someone_else";  // no token is asked for
  auto refused = api_->sync_dictionary(account_, update);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "The dictionary request is too large.");
  EXPECT_EQ(stand_in_service().received().size(), 1u);
}

TEST_F(AccountData, SnippetRevisionsImportsAndConflicts) {
  SnippetsUpdate update{0, {snippet(kSnippetId, "my address", "1 Main Street")}, std::nullopt};
  auto saved = api_->sync_snippets(account_, update);
  ASSERT_TRUE(saved.has_value()) << saved.error().message();
  EXPECT_EQ(saved->revision, 1);
  // The same update again still expects 0 while the service is at 1.
  auto stale = api_->sync_snippets(account_, update);
  ASSERT_FALSE(stale.has_value());
  EXPECT_TRUE(stale.error().is<SnippetConflict>());

  // An import the service already applied answers with the same revision.
  SnippetsUpdate import{1, update.snippets, "import-1"};
  ASSERT_TRUE(api_->sync_snippets(account_, import).has_value());
  // The first import moved the service from 1 to 2. Repeating "import-1" is accepted and stays at
  // 2, so an import can be retried without being applied twice.
  auto again = api_->sync_snippets(account_, SnippetsUpdate{2, update.snippets, "import-1"});
  ASSERT_TRUE(again.has_value()) << again.error().message();
  EXPECT_EQ(again->revision, 2);
  // Without an import id, an answer that repeats the expected revision is not accepted as a save;
  // here the snippets are missing from it too.
  stand_in_service().script("PUT /v1/snippets", answer(200, R"({"revision":2,"snippets":[]})"));
  auto not_import = api_->sync_snippets(account_, SnippetsUpdate{2, update.snippets, std::nullopt});
  ASSERT_FALSE(not_import.has_value());
  EXPECT_EQ(not_import.error().message(), "Talvo returned unreadable snippets. Try again.");
}

TEST_F(AccountData, SnippetAnswersBecomeTheirSentences) {
  constexpr std::string_view kTimeZone =
      "Talvo needs your device time zone. Check your operating system time zone settings, then restart Talvo.";
  // With `conflict` set, `error` stays empty and is not compared. The code in the body takes
  // precedence over the status: a bare 409 is a conflict, but a 409 with account_timezone_required
  // asks for the time zone. This differs from the dictionary, where a bare 409 is no conflict.
  struct Case {
    std::string answer;
    std::string error;
    bool conflict;
  } cases[] = {
      {answer(409), "", true},
      {answer(409, code("account_timezone_required")), std::string(kTimeZone), false},
      {answer(400, code("invalid_account_timezone")), std::string(kTimeZone), false},
      {answer(400), "Talvo could not accept these snippets. Check the phrase and text, then try again.", false},
      {answer(422), "Talvo could not accept these snippets. Check the phrase and text, then try again.", false},
      {answer(413), "Snippets can total at most 2 MB. Shorten or delete a snippet, then try again.", false},
      {answer(403), "Talvo denied access for this account.", false},
      {answer(429), "Talvo is busy. Wait before you try again.", false},
      {answer(500), "Talvo could not sync snippets. Try again.", false},
      {answer(200, R"({"revision":-1,"snippets":[]})"), "Talvo returned unreadable snippets. Try again.", false},
      {R"({"status": 200, "repeat": [" ", 4194305]})", "Talvo returned unreadable snippets. Try again.", false},
  };
  SnippetsUpdate update{3, {snippet(kSnippetId, "sign off", "Best, Ana")}, std::nullopt};
  for (const auto& c : cases) {
    stand_in_service().script("PUT /v1/snippets", c.answer);
    auto result = api_->sync_snippets(account_, update);
    ASSERT_FALSE(result.has_value()) << c.answer;
    EXPECT_EQ(result.error().is<SnippetConflict>(), c.conflict) << c.answer;
    if (!c.conflict) {
      EXPECT_EQ(result.error().message(), c.error) << c.answer;
    }
  }
  auto invalid = api_->sync_snippets(account_, SnippetsUpdate{0, {snippet("not-a-uuid", "x", "y")}, std::nullopt});
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(invalid.error().message(), "The snippet ID is invalid.");
  // One PUT for each table entry and none for the invalid ID.
  EXPECT_EQ(stand_in_service().received().size(), std::size(cases)) << "an invalid update is not sent";
}

TEST_F(AccountData, EachRequestSendsItsHeadersInItsOrder) {
  // The five calls make six requests, because statistics with a backfill send two.
  ASSERT_TRUE(api_->account_stats(account_, {{"0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65", 1}}).has_value());
  ASSERT_TRUE(api_->sync_settings(account_, json::Value(json::Value::Object{{"numbers", json::Value("words")}})));
  ASSERT_TRUE(api_->sync_dictionary(account_, DictionaryUpdate{0, {"Talvo"}}).has_value());
  ASSERT_TRUE(api_->sync_snippets(account_, SnippetsUpdate{0, {}, std::nullopt}).has_value());
  ASSERT_TRUE(api_->session_status().has_value());
  // The header is left out when the system's zone is unknown, so the expected lists are built from
  // what this machine reports.
  const std::vector<std::string> zone = system_time_zone() ? std::vector<std::string>{"talvo-time-zone"}
                                                           : std::vector<std::string>{};
  // Takes its lists by value, so `zone` can be reused. With a known zone,
  // with(with({"Content-Type"}, zone), {"Authorization"}) gives Content-Type, talvo-time-zone,
  // Authorization.
  auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  struct Expect {
    std::string route;
    std::vector<std::string> names;
  } expected[] = {
      {"POST /v1/stats/backfill", with(zone, {"Authorization", "Content-Type"})},
      {"GET /v1/stats", with(zone, {"Authorization"})},
      {"PUT /v1/settings", {"Content-Type", "Authorization"}},
      {"PUT /v1/dictionary", with(with({"Content-Type"}, zone), {"Authorization"})},
      {"PUT /v1/snippets", with(with({"Content-Type"}, zone), {"Authorization"})},
      {"GET /v1/session", with(zone, {"Authorization"})},
  };
  auto got = stand_in_service().received();
  // Has to stop the test on a mismatch, since the loop indexes `expected` by the position in
  // `got`.
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].method + " " + got[i].path, expected[i].route);
    std::vector<std::string> names;
    // Keeps only the three headers under test, in the order received, so other headers cannot
    // disturb the comparison. A wrong order or a repeated header still fails it.
    for (const auto& name : got[i].header_names()) {
      if (name == "talvo-time-zone" || name == "Authorization" || name == "Content-Type") names.push_back(name);
    }
    EXPECT_EQ(names, expected[i].names) << expected[i].route;
  }
}

TEST_F(AccountData, AnUnreachableServiceGivesEachRequestsSentence) {
  // Relies on nothing listening on port 9 of this machine. The sign-in client is the fixture's, so
  // tokens are still available and only the service is out of reach. The loopback origin also
  // turns the proxy off, so no proxy can answer instead.
  auto closed = ApiClient::create("http://127.0.0.1:9", client_);
  ASSERT_TRUE(closed.has_value());
  // Refers into `closed`, which must outlive every use of `api`.
  auto& api = **closed;
  auto stats = api.account_stats(account_, {});
  ASSERT_FALSE(stats.has_value());
  // Here the type is kept, so callers can tell that a retry may help.
  EXPECT_TRUE(stats.error().is<TemporaryFailure>());
  EXPECT_EQ(stats.error().message(), "Could not reach Talvo. Retry will not charge you twice.");
  auto settings = api.sync_settings(account_, std::nullopt);
  ASSERT_FALSE(settings.has_value());
  EXPECT_EQ(settings.error().message(), "Could not reach Talvo to sync settings.");
  EXPECT_FALSE(settings.error().causes().empty()) << "the cause is kept";
  auto dictionary = api.sync_dictionary(account_, std::nullopt);
  ASSERT_FALSE(dictionary.has_value());
  EXPECT_EQ(dictionary.error().message(), "Could not reach your dictionary. Check your connection and try again.");
  auto snippets = api.sync_snippets(account_, std::nullopt);
  ASSERT_FALSE(snippets.has_value());
  EXPECT_EQ(snippets.error().message(), "Could not reach Talvo. Check your connection and try again.");
}

// Shows that the limit covers the whole request: bytes that keep arriving do not extend it. The
// body has over 40 bytes and would need more than 16 s, and the client's general limit is 100 s,
// so ending near 10 s can only come from the settings request's own limit.
TEST_F(AccountData, ASlowDripEndsAtTheTimeLimitWithTheReadSentence) {
  // One byte every 0.4 s: the 10-s limit of the settings request ends it.
  stand_in_service().script("GET /v1/settings",
                            R"({"status": 200, "body": "{\"numbers\":\"words\",\"pad\":\"xxxxxxxxxxxxxxxxxxx\"}", "drip": 0.4})");
  // A steady clock, so that a change of the system time cannot distort the measurement.
  const auto start = std::chrono::steady_clock::now();
  auto result = api_->sync_settings(account_, std::nullopt);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "Could not read settings from Talvo.");
  // Allows 0.1 s below the limit for timer differences. The upper bound stays well under the time
  // the full body would take.
  EXPECT_GE(took, std::chrono::milliseconds(9'900));
  EXPECT_LT(took, std::chrono::seconds(12));
}

}  // namespace
}  // namespace talvo::transcription
