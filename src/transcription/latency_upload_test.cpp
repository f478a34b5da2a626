#include "latency/upload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "auth/auth_error.h"
#include "base/testing/temp_dir.h"
#include "latency/account_scope.h"
#include "latency/testing/latency_fixtures.h"
#include "latency/writer.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::latency {
namespace {

using testing::kNow;
using testing::sample_at;
using transcription::testing::stand_in_service;

// Gives these tests their own suite name on the shared fixture, from which they take api_ and
// client_.
class LatencyUpload : public transcription::testing::ServiceTest {};

TEST_F(LatencyUpload, PostsTheSamplesAsOneJsonArray) {
  const std::vector<Sample> samples = {sample_at(kNow), sample_at(kNow + 1)};
  ASSERT_TRUE(api_->upload_latency(std::string(auth::testing::kSubject), samples));
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  // The expected body comes from the same writer as the upload, so this checks that it arrives
  // unchanged, not how a sample is spelled in JSON.
  std::string expected;
  write_sample_list(expected, samples);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/v1/latency");
  EXPECT_EQ(got[0].body, expected);
  std::optional<std::string> account;
  // Asks again for the token, which must be the one the upload has just used.
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + *client_->access_token(account));
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  EXPECT_FALSE(got[0].header("talvo-time-zone")) << "latency reports carry no time zone";
}

TEST_F(LatencyUpload, Failures) {
  const std::vector<Sample> one = {sample_at(kNow)};
  // One more than the 50 samples an upload may hold.
  const std::vector<Sample> many(51, sample_at(kNow));
  const std::string me(auth::testing::kSubject);
  struct Case {
    std::string name;
    int status;
    std::optional<std::string> account;
    std::vector<Sample> samples;
    std::string error;
  };
  // The last two rows script a 204, so if their request were sent it would succeed; their errors
  // can only come from the checks before sending. The first two share one text because the status
  // is not shown.
  const std::vector<Case> cases = {
      {"server error", 500, me, one, "Latency upload failed."},
      {"not found", 404, me, one, "Latency upload failed."},
      {"too many", 204, me, many, "Too many latency samples."},
      {"another account", 204, "user_2", one, auth::AuthError::account_changed().message()},
  };
  for (const auto& c : cases) {
    stand_in_service().script("POST /v1/latency", R"({"status": )" + std::to_string(c.status) + "}");
    auto result = api_->upload_latency(c.account, c.samples);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message(), c.error) << c.name;
  }
  EXPECT_EQ(stand_in_service().received().size(), 2u) << "too many and another account never reach the service";
}

TEST_F(LatencyUpload, ARejectedTokenIsDiscardedAndTheNextUploadGetsANewOne) {
  // No account is named, so the call is not tied to a particular one.
  std::optional<std::string> account;
  // Fetched before the upload so that the refused token can be compared with the one used
  // afterwards.
  const std::string first = *client_->access_token(account);
  // Only one answer is scripted; the second upload below must succeed with the service's default
  // answer.
  stand_in_service().script("POST /v1/latency", R"({"status": 401})");
  auto expired = api_->upload_latency(account, std::vector<Sample>{sample_at(kNow)});
  ASSERT_FALSE(expired);
  EXPECT_EQ(auth::auth_error_of(expired.error()).kind(), auth::AuthError::Kind::SessionExpired);
  ASSERT_TRUE(api_->upload_latency(account, std::vector<Sample>{sample_at(kNow)}));
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + first);
  // A different token shows that the 401 made the client drop the old one.
  EXPECT_NE(got[1].header("Authorization"), "Bearer " + first);
}

TEST_F(LatencyUpload, ASlowAnswerEndsAtTheFiveSecondLimit) {
  // The answer would come after 7 seconds, 2 beyond the upload's limit of 5.
  stand_in_service().script("POST /v1/latency", R"({"status": 204, "delay": 7})");
  const auto start = std::chrono::steady_clock::now();
  auto result = api_->upload_latency(std::string(auth::testing::kSubject), std::vector<Sample>{sample_at(kNow)});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message(), "Latency upload failed.") << "a lost answer is the HTTP client's error";
  EXPECT_GE(took, std::chrono::milliseconds(4'900));
  // The upper bound stays below the 7 second delay, so a pass cannot come from waiting for the
  // answer. The lower bound leaves 100 ms for timer inaccuracy.
  EXPECT_LT(took, std::chrono::milliseconds(6'500));
}

// Follows one sample through the writer: it is given a target and a sample, posts the sample, and
// leaves it in the file marked as uploaded.
TEST_F(LatencyUpload, TheWriterUploadsWhatItStoresAndMarksIt) {
  base::testing::TempDir dir{"latency"};
  const auto path = dir.path() / "latency.json";
  LatencyWriter writer(path, WriterClocks::system());
  writer.start();
  const std::string me(auth::testing::kSubject);
  // The target and the sample must carry the same scope to belong together.
  const std::string scope(64, 'a');
  writer.handle(TargetCommand{UploadTarget{scope, api_}, me});
  // The writer runs on the system clocks, so the sample is stamped with the current time and not
  // with kNow.
  const Sample s = sample_at(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
  writer.handle(StoreCommand{scope, std::make_unique<Sample>(s)});
  // The service and the file are inspected only after the round is finished.
  writer.finish_round();
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  std::string expected;
  write_sample_list(expected, std::vector<Sample>{s});
  EXPECT_EQ(got[0].body, expected);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto list = read_stored_list(text);
  ASSERT_TRUE(list && list->size() == 1);
  // The posted body matched the sample as handed in; the mark shows on the stored copy.
  EXPECT_TRUE((*list)[0].uploaded);
}

}  // namespace
}  // namespace talvo::latency
