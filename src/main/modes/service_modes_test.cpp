// The command line's service modes, run as the talvo program against the
// stand-in service, identity provider and secret store.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include "json/value.h"

#include "auth/auth_client.h"
#include "main/command_line.h"
#include "base/file_replacement.h"
#include "main/testing/file_bytes.h"
#include "main/testing/run_talvo.h"
#include "base/testing/temp_dir.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using testing::ProcessResult;

std::string mode_error_line(std::string_view message) { return "Error: " + std::string(message) + "\n"; }

// `seconds` of a loud tone at `rate`.
std::string mode_tone_wav(double seconds, std::uint32_t rate) {
  // The product is cut to whole samples: 1.0 second at 16000 Hz gives 16000.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 220 * double(i) / rate));
  }
  return *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), rate);
}

// Takes its configuration, data folder and clients from the base fixture and adds the means to
// start the program on them. Tests may change config_ before a run, since the environment is built
// from it at that moment.
class ServiceModes : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A fatal failure in the base setup returns only from that function, so it has to be checked
    // here before the provider is used.
    if (HasFatalFailure()) return;
    // The program is another process and gets the provider's certificate authority as a file,
    // which TALVO_TEST_ROOTS names. The temporary stream closes with the statement, so the file is
    // complete before a run.
    std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
  }

  // The program with the stand-in configuration and this test's data folder.
  ProcessResult run(const std::vector<std::string>& args) const { return run_against(config_.api_origin, args); }
  // Takes the origin apart from config_ so that a test can name it directly. Both home variables
  // point into test folders, and the working folder is dir_, which is why tests can pass names
  // such as speech.wav without a path.
  ProcessResult run_against(const std::string& api_origin, const std::vector<std::string>& args) const {
    return testing::run_talvo_program(testing::talvo_test_program(), args,
                                      {{"TALVO_API_URL", api_origin},
                                       {"TALVO_CLERK_ISSUER", config_.issuer},
                                       {"TALVO_CLERK_CLIENT_ID", config_.client_id},
                                       {"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()},
                                       {"XDG_DATA_HOME", data_.string()},
                                       {"HOME", dir_.path().string()}},
                                      dir_.path());
  }

  // GoogleTest builds a new fixture for each test, so files written here are not shared between
  // tests.
  base::testing::TempDir dir_{"service-modes"};
};

// No sign-in is run here: the base setup leaves a stored session, and the program finds it through
// the shared data folder.
TEST_F(ServiceModes, CheckAndAccountDescribeTheSession) {
  const auto check = run({"--check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "Signed in (account " + auth::short_account_id("user_2abcdefghijkLMNOP") + "). Talvo is ready.\n");

  const auto account = run({"--account"});
  EXPECT_EQ(account.status, 0) << account.err;
  EXPECT_EQ(account.out, "Signed in to " + config_.issuer + " as " + auth::short_account_id(auth::testing::kSubject) + ".\n");
}

TEST_F(ServiceModes, SignInWaitsForTheBrowserAndChecksTheSession) {
  // The fixture starts signed in. Forgetting that session, and seeing the program report it gone,
  // shows that the later success comes from the new sign-in.
  ASSERT_TRUE(client_->forget_session());
  EXPECT_EQ(run({"--account"}).out, "Signed out. Run talvo --sign-in.\n");
  // The stand-in browser on PATH follows the address to the stand-in provider.
  const auto signed_in = run({"--sign-in"});
  EXPECT_EQ(signed_in.status, 0) << signed_in.err;
  // The third line is the service's answer about the new session, so the test covers its use as
  // well as its storage.
  EXPECT_EQ(signed_in.out, "Continue in your browser to sign in. Waiting up to 5 minutes.\nSigned in.\nSigned in (account " +
                               auth::short_account_id(auth::testing::kSubject) + "). Talvo is ready.\n");
  EXPECT_EQ(run({"--account"}).out,
            "Signed in to " + config_.issuer + " as " + auth::short_account_id(auth::testing::kSubject) + ".\n");
}

TEST_F(ServiceModes, SignInRefusesAtOnceWhileTheApplicationHoldsTheSignIn) {
  const auto folder = data_ / "talvo";
  std::filesystem::create_directories(folder);
  // The name depends on the configuration through session_key, and has to be the one the program
  // works out for itself; with another name the two would not meet.
  const auto lock = folder / ("session-" + auth::session_key(config_) + ".lock");
  const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file, so the program's own opening of the same path conflicts
  // with it. LOCK_NB makes the test fail rather than hang if the lock is taken. Closing the
  // descriptor releases it, so it stays open across the run.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto refused = run({"--sign-in"});
  ::close(held);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "") << "no browser is promised";
  EXPECT_EQ(refused.err, mode_error_line("Sign-in is in use by another Talvo process. Close it, then try again."));
}

TEST_F(ServiceModes, StatsPrintsTheUsageOnOneLine) {
  const auto stats = run({"--stats"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  auto usage = api_->account_stats(std::nullopt, {});
  ASSERT_TRUE(usage) << usage.error().full();
  std::string expected;
  usage->to_json(expected);
  EXPECT_EQ(stats.out, expected + "\n");
}

TEST_F(ServiceModes, SignOutForgetsTheSessionAndKeptRecordings) {
  const auto recordings = data_ / "talvo" / "recordings";
  std::filesystem::create_directories(recordings);
  // A file inside makes the folder non-empty, so the sign-out has to remove contents as well as
  // the folder.
  std::ofstream(recordings / "kept.opus") << "x";

  // Without a confirmed logout the mode prints a warning in place of its second line, so the reply
  // is scripted before the run.
  transcription::testing::stand_in_service().script("POST /v1/session/logout", R"({"status": 204})");
  const auto first = run({"--sign-out"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Signed out on this device.\nThe Talvo server ended the session.\n");
  EXPECT_FALSE(std::filesystem::exists(recordings));

  // With no session left the mode stops after its first line: there is nothing to send to the
  // server, and that still counts as success.
  const auto again = run({"--sign-out"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Already signed out on this device.\n");
  const auto account = run({"--account"});
  EXPECT_EQ(account.out, "Signed out. Run talvo --sign-in.\n");
}

TEST_F(ServiceModes, TranscribeFileSendsOggOpusAndPrintsTheText) {
  ASSERT_TRUE(base::replace_file(dir_.path() / "speech.wav", mode_tone_wav(1.0, 16000)));
  transcription::testing::stand_in_service().script(
      "POST /v1/transcriptions", R"({"status": 200, "body": "{\"text\": \"hello there\", \"heard\": \"hello there\"}"})");
  const auto run_ = run({"--transcribe-file", "speech.wav"});
  EXPECT_EQ(run_.status, 0) << run_.err;
  EXPECT_EQ(run_.out, "hello there\n");
  const auto received = transcription::testing::stand_in_service().received();
  ASSERT_FALSE(received.empty());
  // The input was a WAV file, so this type shows that it was encoded before the upload. The upload
  // is the last request the service received.
  EXPECT_EQ(received.back().header("content-type"), "audio/ogg");
}

TEST_F(ServiceModes, UsageAndConfigurationErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Both modes are given their option without a path, which they refuse before any request.
  const Case cases[] = {
      {{"--transcribe-file"}, mode_error_line("Usage: talvo --transcribe-file path.wav")},
      {{"--transcribe-stream-file"}, mode_error_line("Usage: talvo --transcribe-stream-file path.wav [--rewrite]")},
  };
  for (const Case& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  // This run uses neither the fixture's origin nor its data folder. The scheme is one the program
  // does not accept, and the check is limited to the start of the message, which names the
  // variable at fault.
  const auto bad_origin = testing::run_talvo({"--check"}, {{"TALVO_API_URL", "ftp://example.com"}});
  EXPECT_EQ(bad_origin.status, 1);
  EXPECT_TRUE(bad_origin.err.starts_with("Error: TALVO_API_URL")) << bad_origin.err;
}

// bench/stream_latency.sh runs this test with TALVO_STREAM_SECONDS=10 and
// reads the figures from the lines it prints.
TEST_F(ServiceModes, TranscribeStreamFileStreamsInRealTimeAndReportsTheRelease) {
  const char* seconds_text = std::getenv("TALVO_STREAM_SECONDS");
  const int seconds = seconds_text ? std::atoi(seconds_text) : 1;
  // atoi gives 0 for text that is not a number, so a bad setting stops here instead of streaming
  // an empty file.
  ASSERT_GT(seconds, 0);
  ASSERT_TRUE(base::replace_file(dir_.path() / "speech.wav", mode_tone_wav(seconds, 24000)));
  for (const bool rewrite : {false, true}) {
    const auto started = std::chrono::steady_clock::now();
    // Each run carries one argument the mode has no use for, "x" or "--other". Neither may cause
    // an error, and "--other" must not turn the rewrite on.
    const auto r = run(rewrite ? std::vector<std::string>{"--transcribe-stream-file", "speech.wav", "--rewrite", "x"}
                               : std::vector<std::string>{"--transcribe-stream-file", "speech.wav", "--other"});
    // A mode that sent the file as fast as it could read it would end far sooner. The 50 ms are
    // slack: one second of audio must take at least 950 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(seconds * 1000 - 50))
        << "fed at its real pace";
    EXPECT_EQ(r.status, 0) << r.err;
    // Compact, with the keys in the order written (which is also their byte order).
    ASSERT_TRUE(r.out.ends_with("}\n")) << r.out;
    // Leaves out the final newline, so the reader sees the JSON value alone. The reader works on a
    // view of r.out, which has to outlive it.
    json::Reader reader(std::string_view(r.out).substr(0, r.out.size() - 1));
    auto value = json::Value::from_json(reader);
    ASSERT_TRUE(value) << r.out;
    std::string rewritten;
    value->to_json(rewritten);
    // Writing the parsed value again drops any spacing and settles the key order, so equal text
    // shows the output already had that form.
    EXPECT_EQ(rewritten + "\n", r.out);
    const auto& o = *value->as_object();
    std::vector<std::string> keys;
    for (const auto& [key, v] : o) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"audio_ms", "backlog_bytes_at_release", "release_to_result_ms",
                                              "release_to_upload_end_ms", "sample_rate", "seal_ms", "text"}));
    // One second of audio is 1 * 1000 = 1000 ms; the figure comes from the length of the audio and
    // not from the time the run took.
    EXPECT_EQ(o.at("audio_ms"), json::Value(std::uint64_t(seconds) * 1000));
    std::printf("stream figures: %s", r.out.c_str());
    EXPECT_EQ(o.at("sample_rate"), json::Value(std::uint64_t{24000}));
    ASSERT_TRUE(o.at("text").as_string());
    EXPECT_TRUE(o.at("text").as_string()->starts_with("heard ")) << r.out;
    // Both times count from the release, and a result cannot come before the upload has ended.
    EXPECT_LE(*o.at("release_to_upload_end_ms").as_f64(), *o.at("release_to_result_ms").as_f64());
    const auto received = transcription::testing::stand_in_service().received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().header("content-type"), "application/vnd.talvo.pcm-stream");
    // Compares whether the header is there, not its value: it must be absent, not merely false,
    // when no rewrite was asked for.
    EXPECT_EQ(received.back().header("talvo-rewrite").has_value(), rewrite);
  }
}

// Inputs are checked from their first bytes and never read past the largest
// WAV file the modes take, whatever the file claims or holds.
TEST_F(ServiceModes, InputFilesAreRefusedBeforeTheyAreReadWhole) {
  // A RIFF header whose data chunk claims 100 MB, the rest of the file a hole.
  std::string header = *talvo_audio::pcm::pcm16_to_wav("", 16000);
  // 100 << 20 is 104857600 bytes. The limit in the message is 120 * 96000 * 2 = 23040000 bytes, so
  // the claim is well above it.
  const std::uint32_t claimed = 100u << 20;
  // The data size is at byte 40 of the 44-byte header, lowest byte first: 0x06400000 is stored as
  // 00 00 40 06.
  for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<char>(claimed >> (8 * i));
  const auto huge = dir_.path() / "huge.wav";
  std::ofstream(huge, std::ios::binary) << header;
  // The file really has the length its header claims, so the refusal cannot come from a mismatch
  // between the two.
  std::filesystem::resize_file(huge, header.size() + claimed);

  const std::string too_large = mode_error_line("WAV file is larger than 120 seconds of 96 kHz 16-bit mono audio");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // /dev/zero never ends, so a mode that read its input whole would not return. Its first bytes
  // are zeros and hold no RIFF tag. The encoding mode reports that with its context, the other two
  // with the bare message.
  const Case cases[] = {
      {{"--encode-opus", huge.string(), "out.opus"}, too_large},
      {{"--transcribe-file", huge.string()}, too_large},
      {{"--transcribe-stream-file", huge.string()}, too_large},
      {{"--encode-opus", "/dev/zero", "out.opus"},
       mode_error_line(base::Error("no RIFF tag found").context("invalid WAV container").debug())},
      {{"--transcribe-file", "/dev/zero"}, mode_error_line("no RIFF tag found")},
      {{"--transcribe-stream-file", "/dev/zero"}, mode_error_line("no RIFF tag found")},
  };
  for (const Case& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
  }
  // Both encoding cases named this output, and a refused input must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.opus"));
}

// The stream takes what a recording holds: 16-bit mono. A stereo file would
// otherwise be streamed as mono audio of twice its length.
TEST_F(ServiceModes, TranscribeStreamFileRefusesAudioThatIsNot16BitMono) {
  // Makes one second of sound at 16000 Hz. The library writes a 16-bit mono header, and the fields
  // that differ are then overwritten in place. The sample rate and the data size stay as written,
  // since the size follows from the bytes passed in.
  const auto wav_with = [](std::uint16_t channels, std::uint16_t tag, std::uint16_t bits) {
    const std::uint16_t bytes = bits / 8;
    // Stereo at 16 bits gives 16000 * 2 * 2 = 64000 bytes, and 8-bit mono gives 16000.
    std::string w = *talvo_audio::pcm::pcm16_to_wav(std::string(16000 * channels * bytes, '\x01'), 16000);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
      // WAV fields are stored lowest byte first, so byte i takes the bits from 8 * i upward.
      for (int i = 0; i < n; ++i) w[at + i] = static_cast<char>(v >> (8 * i));
    };
    // Offsets into the standard header: format tag at 20, channels at 22, bytes per second at 28,
    // bytes per frame at 32, bits per sample at 34. The derived two must agree with the rest, or
    // the file could be refused as malformed instead of for its format.
    put(20, tag, 2);
    put(22, channels, 2);
    put(28, 16000u * channels * bytes, 4);
    put(32, channels * bytes, 2);
    put(34, bits, 2);
    return w;
  };
  struct Case {
    const char* name;
    std::string wav;
  };
  // Tag 1 is integer PCM and tag 3 is floating point. Each case departs from 16-bit mono PCM in
  // its own way: two channels, too few bits, or float samples.
  const Case cases[] = {{"stereo", wav_with(2, 1, 16)}, {"8-bit", wav_with(1, 1, 8)}, {"float", wav_with(1, 3, 32)}};
  for (const Case& c : cases) {
    ASSERT_TRUE(base::replace_file(dir_.path() / "in.wav", c.wav));
    const auto r = run({"--transcribe-stream-file", "in.wav"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, mode_error_line("Invalid streaming recording")) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
}

// A service that refuses the connection ends the mode at once: the run would
// otherwise last the file's two minutes and be cut off by the harness.
TEST_F(ServiceModes, TranscribeStreamFileFailsAtOnceWhenTheServiceRefusesTheConnection) {
  // A bound port that does not listen refuses every connection for as long as it is held.
  const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(held, 0);
  // Zeroing leaves the port at 0, which asks the system for any free one, so tests running side by
  // side do not collide.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // Reads back the port the system chose. It is in network byte order, hence the ntohs below.
  ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string refusing = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // The session belongs to a service origin: sign in for the refusing one.
  config_.api_origin = refusing;
  // The client is made anew after the origin changes. Its sign-in stores a session for that origin
  // in the shared data folder; without one the program could stop for lack of a session and never
  // try the connection.
  client_ = make_client();
  ASSERT_TRUE(sign_in(*client_).has_value());

  // 120 seconds is the longest audio the modes take, so the file is accepted and the failure has
  // to come from the connection. The low rate keeps it small: 120 * 8000 samples.
  ASSERT_TRUE(base::replace_file(dir_.path() / "long.wav", mode_tone_wav(120, 8000)));
  const auto r = run_against(refusing, {"--transcribe-stream-file", "long.wav"});
  ::close(held);
  EXPECT_EQ(r.status, 1) << "killed after the harness's limit: " << r.err;
  EXPECT_TRUE(r.err.starts_with("Error: Could not reach Talvo.")) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace talvo::main

namespace talvo::main {
namespace {

// The program settles its configuration from a .env above its working folder
// when the environment has no service origin.
TEST(CommandLineConfiguration, ADotenvFileNamesTheService) {
  base::testing::TempDir dir("dotenv-program");
  // The program runs in "work" while the file is one level up, so it has to search the folders
  // above its own.
  std::filesystem::create_directories(dir.path() / "work");
  std::ofstream(dir.path() / ".env") << "TALVO_API_URL=http://example.com\nTALVO_CLERK_ISSUER=https://issuer.example\n";
  // nullopt takes the variable out of the program's environment, while the empty string used
  // further down leaves it set.
  const auto from_file = testing::run_talvo({"--check"}, {{"TALVO_API_URL", std::nullopt}}, dir.path() / "work");
  EXPECT_EQ(from_file.status, 1);
  // Plain HTTP to a host that is not a loopback address is refused, and that origin appears
  // nowhere but in the file, so this message shows that the file was read.
  EXPECT_EQ(from_file.err,
            mode_error_line("TALVO_API_URL requires HTTPS, except for a loopback IP during local development."));

  // A service origin in the environment, even empty, leaves the file unread.
  const auto from_env = testing::run_talvo({"--check"}, {{"TALVO_API_URL", ""}}, dir.path() / "work");
  EXPECT_EQ(from_env.status, 1);
  // An empty origin gives a different message from the file's HTTP address, which is how the two
  // sources are told apart.
  EXPECT_TRUE(from_env.err.starts_with("Error: TALVO_API_URL must be an absolute URL.")) << from_env.err;
}

}  // namespace
}  // namespace talvo::main
