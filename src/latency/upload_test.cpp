/*
 * Runs the HTTP upload against a real loopback server, first alone and then behind the writer
 * thread. The server's handler records what arrives and answers with `status`, which a test sets
 * before it sends. The config callbacks play the account side: they hand out a token for one
 * account and note tokens reported as expired. The last test follows a sample from the log through
 * the request to the uploaded mark in the stored file.
 */
#include "latency/upload.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "json/reader.h"
#include "latency/account_scope.h"
#include "latency/log.h"
#include "latency/testdata/latency_fixtures.h"

namespace talvo::latency {
namespace {

using testing::kNow;
using testing::sample_at;

// An error type of the test's own, so that `is<SessionExpired>()` shows the callback's error came
// through upload_latency unchanged.
struct SessionExpired {
  std::string message() const { return "Talvo did not accept your session. Retry, or sign in again."; }
};

// A stand-in service on 127.0.0.1 that records every POST /v1/latency.
class LatencyUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post("/v1/latency", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test thread polls received(), so the records
      // are filled under the lock.
      std::lock_guard lock(mutex);
      bodies.push_back(req.body);
      authorizations.push_back(req.get_header_value("Authorization"));
      content_types.push_back(req.get_header_value("Content-Type"));
      res.status = status;
    });
    // Binding comes before the thread starts, so the port is known by the time config() builds the
    // origin from it.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0) << "could not start the loopback HTTP server";
    thread = std::thread([this] { server.listen_after_bind(); });
    // Waits up to about two seconds (2000 steps of 1 ms) for the server to run, so that no test
    // sends too early.
    for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // stop() makes listen_after_bind return; joining first would wait forever.
    server.stop();
    if (thread.joinable()) thread.join();
  }
  LatencyHttpConfig config() {
    return {"http://127.0.0.1:" + std::to_string(port),
            [this](const std::optional<std::string>& account) -> std::expected<std::string, base::Error> {
              // An empty account is refused as well, since an empty optional does not equal
              // "user_1".
              if (account != "user_1") return std::unexpected(base::Error("Another account is signed in."));
              return "token-1";
            },
            [this](const std::string& token) {
              discarded.push_back(token);
              return base::Error::of(SessionExpired{});
            }};
  }
  std::size_t received() {
    std::lock_guard lock(mutex);
    return bodies.size();
  }

  httplib::Server server;
  std::thread thread;
  int port = -1;
  std::mutex mutex;
  int status = 204;
  // The first three are filled by the server's handler, one element per request; `discarded` is
  // filled by the session callback on the uploading thread.
  std::vector<std::string> bodies, authorizations, content_types, discarded;
};

TEST_F(LatencyUpload, PostsTheSamplesAsOneJsonArray) {
  HttpLatencyService service(config());
  const std::vector<Sample> samples = {sample_at(kNow), sample_at(kNow + 1)};
  ASSERT_TRUE(service.upload_latency("user_1", samples));
  ASSERT_EQ(received(), 1u);
  std::string expected;
  write_sample_list(expected, samples);
  EXPECT_EQ(bodies[0], expected);
  EXPECT_EQ(authorizations[0], "Bearer token-1");
  EXPECT_EQ(content_types[0], "application/json");
}

TEST_F(LatencyUpload, Failures) {
  HttpLatencyService service(config());
  const std::vector<Sample> one = {sample_at(kNow)};
  // One more than the limit of 50. The copies share one attempt_id, which does not matter because
  // the count is checked first.
  const std::vector<Sample> many(51, sample_at(kNow));
  struct Case {
    std::string name;
    int status;
    std::optional<std::string> account;
    std::vector<Sample> samples;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"server error", 500, "user_1", one, "Latency upload failed."},
      {"not found", 404, "user_1", one, "Latency upload failed."},
      {"too many", 204, "user_1", many, "Too many latency samples."},
      {"another account", 204, "user_2", one, "Another account is signed in."},
  };
  for (const auto& c : cases) {
    status = c.status;
    auto result = service.upload_latency(c.account, c.samples);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message(), c.error) << c.name;
  }
  // Kept out of the table because a 401 is checked by error type and by the discarded token, not
  // by message.
  status = 401;
  auto expired = service.upload_latency("user_1", one);
  ASSERT_FALSE(expired);
  EXPECT_TRUE(expired.error().is<SessionExpired>());
  EXPECT_EQ(discarded, (std::vector<std::string>{"token-1"}));
  // The three requests are the 500, the 404 and the 401.
  EXPECT_EQ(received(), 3u);  // too many and another account never reach the service
}

TEST_F(LatencyUpload, WriterThreadUploadsWhatTheLogSubmits) {
  testing::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  ::setenv("TALVO_API_URL", "https://api.example.test", 1);
  LatencyLog log = start_latency_writer();
  const auto scope = account_scope("user_1");
  log.poll(scope, std::make_shared<HttpLatencyService>(config()), "user_1");
  // Needs the real current time: retention drops a sample more than seven days old or more than
  // one day ahead.
  const Sample s = sample_at(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
  log.submit(s, "user_1");
  // The upload happens on another thread, so the test polls for up to about five seconds (500
  // steps of 10 ms).
  for (int i = 0; i < 500 && received() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(received(), 1u);
  std::string expected;
  write_sample_list(expected, std::vector<Sample>{s});
  EXPECT_EQ(bodies[0], expected);
  // The stored entry is marked uploaded in latency.json.
  const auto file = home.path() / "data" / "talvo" / "latency.json";
  bool uploaded = false;
  // The server has the request before the writer sets the mark and saves, so the file needs its
  // own wait. A read that comes too early leaves `uploaded` false and is tried again.
  for (int i = 0; i < 500 && !uploaded; ++i) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto list = read_stored_list(text);
    uploaded = list && list->size() == 1 && (*list)[0].uploaded;
    if (!uploaded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(uploaded);
}

}  // namespace
}  // namespace talvo::latency
