/*
 * Exercises the model download against a loopback server with two paths, one for the hub and one
 * for the service. The fixture pins a small made-up payload, and most tests call
 * ensure_speech_detector_model directly, then compare the returned error text, the files left in
 * the data folder and the server's hit counts. The last two go through start_speech_download
 * instead, to cover the flag that permits a new start and the stop at process exit.
 */
#include "speech/download.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "speech/detector.h"
#include "speech/model_files.h"
#include "speech/model_pin.h"
#include "speech/testing/model_home.h"
#include "speech/testing/loopback_server.h"
#include "base/sha256.h"
#include "base/testing/file_size_limit.h"

namespace talvo::speech {
namespace {

std::string read_download(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

class SpeechDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "could not start the loopback HTTP server";
    // The bytes are not a model, which is enough because the download checks only size and digest.
    // The pattern runs 7, 138, 18 and so on, repeating after 251 bytes.
    for (int i = 0; i < 4096; ++i) payload += static_cast<char>((i * 131 + 7) % 251);
    set_model_sources_for_tests({server.url("/hub/model"), server.url("/service/model"), payload.size(),
                                 base::sha256_hex(payload)});
  }
  std::string hub() const { return server.url("/hub/model"); }
  std::string service() const { return server.url("/service/model"); }

  testing::ModelHome home;
  testing::LoopbackServer server;
  std::string payload;
};

TEST_F(SpeechDownload, SourcesAreTriedInOrderUntilOneIsVerified) {
  std::string wrong = payload;
  // One flipped bit keeps the size, so only the digest can reject it.
  wrong[100] ^= 1;
  struct Case {
    std::string name;
    testing::Answer hub, service;
    bool leftover_partial = false;
    std::string error;  // empty: the model is installed
  };
  // The pin is 4096 bytes. A hub body of 4097 is refused while it is being written, whereas a
  // service body of 4095 is caught by the size check in verify_speech_model and gives the same
  // message as a wrong digest.
  const std::vector<Case> cases = {
      {"hub serves the file", {200, payload}, {404}, false, ""},
      {"hub 404, then the service", {404}, {200, payload}, false, ""},
      {"a redirect is followed", {302, "", "/service/model"}, {200, payload}, false, ""},
      {"a leftover partial fails the hub, the service starts clean", {200, payload}, {200, payload}, true, ""},
      {"every source fails",
       {200, payload + "x"},
       {200, wrong},
       false,
       "every speech detector source failed: " + hub() + ": download is larger than the pinned file; " + service() +
           ": download failed checksum verification"},
      {"a short body fails the checksum", {500}, {200, payload.substr(1)}, false,
       "every speech detector source failed: " + hub() + ": HTTP status 500; " + service() +
           ": download failed checksum verification"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A model installed by the previous case would be found verified, and nothing would be
    // fetched.
    std::filesystem::remove_all(home.models());
    server.answer("/hub/model", c.hub);
    server.answer("/service/model", c.service);
    if (c.leftover_partial) write_file(home.partial(), "old");
    auto result = ensure_speech_detector_model();
    EXPECT_FALSE(std::filesystem::exists(home.partial()));
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().full();
      EXPECT_EQ(*result, home.model());
      EXPECT_EQ(read_download(home.model()), payload);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().full(), c.error);
      EXPECT_FALSE(std::filesystem::exists(home.model()));
    }
  }
}

// The hub serves the right bytes, yet exclusive creation of the partial file fails. Removing the
// leftover lets the service attempt go ahead, but that path has no answer set up and returns 404.
TEST_F(SpeechDownload, LeftoverPartialFailureIsKeptOnlyWhenTheServiceFailsToo) {
  write_file(home.partial(), "old");
  server.answer("/hub/model", {200, payload});
  auto result = ensure_speech_detector_model();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().full(), "every speech detector source failed: " + hub() + ": File exists; " + service() +
                                       ": HTTP status 404");
}

TEST_F(SpeechDownload, AVerifiedModelIsNotFetchedAgainAndTheLicenceIsKept) {
  write_file(home.model(), payload);
  write_file(home.models() / "silero-vad-LICENSE", "ours");
  auto result = ensure_speech_detector_model();
  ASSERT_TRUE(result);
  EXPECT_EQ(server.hits("/hub/model") + server.hits("/service/model"), 0);
  EXPECT_EQ(read_download(home.models() / "silero-vad-LICENSE"), "ours");
}

TEST_F(SpeechDownload, WritesTheLicenceBesideTheModel) {
  server.answer("/hub/model", {200, payload});
  ASSERT_TRUE(ensure_speech_detector_model());
  const std::string licence = read_download(home.models() / "silero-vad-LICENSE");
  EXPECT_EQ(licence.size(), 1076u);
  EXPECT_TRUE(licence.starts_with("MIT License"));
}

// A full disk while the license is written: no part of a license is left (one
// that exists is never written again), and the model is not fetched.
TEST_F(SpeechDownload, LicenceThatCannotBeWrittenStopsTheDownload) {
  server.answer("/hub/model", {200, payload});
  std::expected<std::filesystem::path, base::Error> result;
  {
    // The license is 1076 bytes, so a limit of 100 breaks the write part way. The inner scope
    // lifts the limit before the checks below run.
    const base::testing::FileSizeLimit full_disk(100);  // binds root too, unlike permission bits
    result = ensure_speech_detector_model();
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().full(), "could not write the Silero VAD license: " +
                                       std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(server.hits("/hub/model"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(home.models()));
}

TEST_F(SpeechDownload, NoConfiguredSourceIsAClearFailure) {
  // With both addresses empty the call ends before the HTTP library is used.
  set_model_sources_for_tests({"", "", payload.size(), base::sha256_hex(payload)});
  auto result = ensure_speech_detector_model();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().full(), "every speech detector source failed: no download address is configured");
}

TEST_F(SpeechDownload, UnknownDataFolderIsTheError) {
  ::unsetenv("HOME");
  // The model path is worked out first, so its error comes back unchanged, before a folder is
  // created.
  auto result = ensure_speech_detector_model();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "HOME is not set.");
}

TEST_F(SpeechDownload, AFailedDownloadThreadWritesOneLineAndMayBeStartedAgain) {
  reset_speech_detector_for_tests();
  ::testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    start_speech_download();
    // The thread writes its line before it clears the flag, so the line has been captured once the
    // flag falls. The sleeps add up to about five seconds at most.
    for (int i = 0; i < 500 && speech_download_started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(speech_download_started());
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "could not download the speech detector: every speech detector source failed: " + hub() +
                     ": HTTP status 404; " + service() + ": HTTP status 404\n");
  // Both rounds reached the hub, so the first failure did not block the second start; only the
  // second line was suppressed.
  EXPECT_EQ(server.hits("/hub/model"), 2);
}

bool a_download_thread_runs() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (read_download(task.path() / "comm") == "talvo-speech-d\n") return true;  // 15 bytes kept
  }
  return false;
}

TEST_F(SpeechDownload, LeavingTheProcessStopsARunningDownloadAndWaitsForIt) {
  // A server that takes the connection and never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the system choose a free port, which getsockname then reports.
  sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes connections to a listening socket without accept, so the client connects
  // and then waits for an answer.
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/model";

  // This style runs the test binary again, so the child sets up its own fixture, socket and
  // address.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose exit is the one under test
  // Exit joins the download thread, which without the stop flag could last until the transfer's
  // 120-second limit. The pattern asks for an empty standard error, because a stopped download
  // reports nothing.
  EXPECT_EXIT(
      {
        set_model_sources_for_tests({url, "", payload.size(), base::sha256_hex(payload)});
        // Registered before the download starts, so it runs after the detector's own exit step.
        std::atexit([] {
          if (a_download_thread_runs()) std::_Exit(3);
        });
        start_speech_download();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  ::close(silent);
}

}  // namespace
}  // namespace talvo::speech
