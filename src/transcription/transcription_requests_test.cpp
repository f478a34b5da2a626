#include "transcription/transcription_requests.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "auth/auth_error.h"
#include "talvo_audio/pcm/wav.h"
#include "transcription/api_origin.h"
#include "transcription/temporary_failure.h"
#include "transcription/testing/stand_in_service.h"
#include "transcription/time_zone.h"

namespace talvo::transcription {
namespace {

using testing::Received;
using testing::stand_in_service;

// One fixed key for file and stream uploads alike, so a test can compare the Idempotency-Key
// header with this text.
constexpr std::string_view kStreamRequestId = "0f8e2c3a-57b1-4c4e-9a43-2b9c7f0d1e65";

// Dereferenced unchecked because the constant is a well-formed UUID. The header checks also need
// it to be written back in the same lowercase form.
base::Uuid request_id() { return *base::parse_uuid(kStreamRequestId); }

// The headers the client sets itself, in the order they arrived.
std::vector<std::string> own_headers(const Received& r) {
  // Names are matched with their exact case. Headers outside this list, such as Accept and
  // Transfer-Encoding, are dropped, so the order checks depend only on these six.
  static const std::vector<std::string> kOwn = {"talvo-time-zone", "talvo-rewrite", "Authorization",
                                                "Idempotency-Key", "Content-Type", "talvo-sample-rate"};
  std::vector<std::string> out;
  for (const auto& name : r.header_names()) {
    if (std::find(kOwn.begin(), kOwn.end(), name) != kOwn.end()) out.push_back(name);
  }
  return out;
}

// The zone goes in front because own_headers keeps the order of arrival: {"talvo-rewrite"} becomes
// {"talvo-time-zone", "talvo-rewrite"}.
std::vector<std::string> with_zone(std::vector<std::string> names) {
  // The zone header is left out only when the system names no zone.
  if (system_time_zone()) names.insert(names.begin(), "talvo-time-zone");
  return names;
}

// What the stand-in received, once it holds `count` requests or ten seconds
// have passed. It records a request on a thread of its own when the body has
// been read: for a request the client cut short, after the client returned.
std::vector<Received> received_once_there(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<Received> got = stand_in_service().received();
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    got = stand_in_service().received();
  }
  // After the deadline this may hold fewer than `count`, so the caller has to check the size
  // before indexing.
  return got;
}

// A mono sawtooth that repeats every 64 samples. Only the high byte of each little-endian sample
// is set, from -32 to 31, so the values run from -8192 to 7936 in steps of 256. For the first 32
// samples of a period the unsigned subtraction wraps, and the cast to char turns it back into the
// negative byte.
std::string mono_wav(std::size_t samples, std::uint32_t rate = 16000) {
  std::string pcm(samples * 2, '\0');
  for (std::size_t i = 0; i < samples; ++i) pcm[2 * i + 1] = static_cast<char>((i % 64) - 32);
  return *talvo_audio::pcm::pcm16_to_wav(pcm, rate);
}

class Transcription : public testing::ServiceTest {
 protected:
  // The default settings have both rewrites on, so an upload without the second argument carries
  // the full talvo-rewrite value.
  std::expected<Transcript, base::Error> upload(UploadAudio audio, history::OutputSettings rewrite = {}) {
    return upload_recording_file(*api_, std::move(audio), request_id(), account_, model_, rewrite);
  }
  // Uses an account of its own, so looking at the token does not fill in account_. Comparing the
  // result with a sent header works because the client hands out the same token until it is
  // discarded.
  std::string token() {
    std::optional<std::string> account;
    return *client_->access_token(account);
  }
  std::optional<Model> model_;
};

TEST_F(Transcription, AFileGoesOutWithItsHeadersInOrderAndTheTranscriptComesBackTrimmed) {
  auto transcript = upload(UploadAudio::ogg("OggS-bytes"));
  ASSERT_TRUE(transcript.has_value()) << transcript.error().message();
  // "OggS-bytes" is 10 characters long.
  EXPECT_EQ(transcript->text, "heard 10 bytes");
  EXPECT_EQ(transcript->heard, "raw");
  EXPECT_EQ(model_, (Model{"stand-in", "echo-1"}));
  EXPECT_EQ(account_, auth::testing::kSubject) << "the recording's account is filled in";

  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].path, "/v1/transcriptions");
  EXPECT_EQ(own_headers(got[0]),
            with_zone({"talvo-rewrite", "Authorization", "Idempotency-Key", "Content-Type"}));
  // Both sides are optional: where the system names no zone, the check asks that the header be
  // absent.
  EXPECT_EQ(got[0].header("talvo-time-zone"), system_time_zone());
  EXPECT_EQ(got[0].header("talvo-rewrite"), "self-corrections, formatting");
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + token());
  EXPECT_EQ(got[0].header("Idempotency-Key"), kStreamRequestId);
  EXPECT_EQ(got[0].header("Content-Type"), "audio/ogg");
  EXPECT_EQ(got[0].header("Accept"), "*/*");
  EXPECT_FALSE(got[0].header("User-Agent"));
  EXPECT_EQ(got[0].body, "OggS-bytes");
}

TEST_F(Transcription, EveryAttemptOfOneRecordingCarriesTheSameKey) {
  // The script covers one request; the second upload below gets the usual answer.
  stand_in_service().script("POST /v1/transcriptions", R"({"status": 503})");
  auto first = upload(UploadAudio::wav(mono_wav(160)));
  ASSERT_FALSE(first.has_value());
  ASSERT_TRUE(first.error().is<TemporaryFailure>());
  // Its diagnostic form names the kind and quotes the sentence the user reads.
  EXPECT_EQ(first.error().message(), "Talvo is busy. Wait before you try again.");
  EXPECT_EQ(first.error().find<TemporaryFailure>()->debug(),
            "TemporaryFailure(\"Talvo is busy. Wait before you try again.\")");
  ASSERT_TRUE(upload(UploadAudio::wav(mono_wav(160))).has_value());
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].header("Idempotency-Key"), kStreamRequestId);
  EXPECT_EQ(got[1].header("Idempotency-Key"), kStreamRequestId);
  // Uploading does not encode. A Wav goes out as audio/wav unless encode_recording was called on
  // it first.
  EXPECT_EQ(got[1].header("Content-Type"), "audio/wav");
}

TEST_F(Transcription, TheSizeLimitIsCheckedBeforeATokenIsAskedFor) {
  // With the account of another person a token request would fail with the account sentence.
  account_ = "user_someone_else";
  // One byte over, 25,000,001. The second upload below has exactly 25,000,000 and passes, so the
  // limit itself is allowed.
  auto over = upload(UploadAudio::ogg(std::string(kLargestFileBody + 1, 'x')));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message(), "Recording exceeds the 25 MB upload limit.");
  EXPECT_TRUE(stand_in_service().received().empty());

  // Without this the second upload would fail on the account instead of reaching the service.
  account_.reset();
  auto at_limit = upload(UploadAudio::ogg(std::string(kLargestFileBody, 'x')));
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message();
  EXPECT_EQ(at_limit->text, "heard 25000000 bytes");
}

// None of these answers is a TemporaryFailure. The 409 row shows that the status alone picks its
// sentence, since its body is no JSON, while the 429 row carries an error code as well. A 200
// whose body is cut off counts as an unreadable transcript, not as a service out of reach.
TEST_F(Transcription, ServiceAnswersBecomeTheirSentences) {
  struct Case {
    std::string answer;
    std::string sentence;
    bool retryable;
  } cases[] = {
      {R"({"status": 429, "body": "{\"error\":{\"code\":\"daily_word_limit_reached\"}}"})",
       "Your 500-word daily allowance has been reached.", false},
      {R"({"status": 502, "body": "{\"error\":{\"code\":\"upstream_rejected\"}}"})",
       "Talvo could not finish this request. Retry will not charge you twice.", false},
      {R"({"status": 302, "headers": [["Location", "/v1/elsewhere"]]})",
       "Talvo could not finish this request. Retry will not charge you twice.", false},
      {R"({"status": 200, "body": "{\"text\": 5}"})", "Talvo returned an unreadable transcript.", false},
      {R"({"status": 200, "body": "[]"})", "Talvo returned an unreadable transcript.", false},
      {R"({"status": 200, "body": "{\"text\": \" \\n\"}"})", "No speech was recognized. Try a new recording.",
       false},
      {R"({"status": 200, "repeat": ["{\"text\":\"", 5000000]})", "Talvo returned an unreadable transcript.", false},
      {R"({"status": 200, "body": "{\"text\": \"cut", "drop": true})", "Talvo returned an unreadable transcript.",
       false},
      {R"({"status": 409, "repeat": ["x", 100000]})",
       "This recording was already sent. You will not be billed twice.", false},
  };
  for (const auto& c : cases) {
    stand_in_service().script("POST /v1/transcriptions", c.answer);
    auto result = upload(UploadAudio::ogg("bytes"));
    ASSERT_FALSE(result.has_value()) << c.answer;
    EXPECT_EQ(result.error().message(), c.sentence) << c.answer;
    EXPECT_EQ(result.error().is<TemporaryFailure>(), c.retryable) << c.answer;
  }
  // One request per row also means that no failed upload is sent again by itself.
  EXPECT_EQ(stand_in_service().received().size(), std::size(cases)) << "a 302 is never followed";
}

TEST_F(Transcription, ARejectedTokenIsDiscardedAndTheNextUploadAsksForANewOne) {
  // Fetched before the upload so that there is a known token for the 401 to reject.
  const std::string first = token();
  stand_in_service().script("POST /v1/transcriptions", R"({"status": 401})");
  auto expired = upload(UploadAudio::ogg("bytes"));
  ASSERT_FALSE(expired.has_value());
  EXPECT_EQ(expired.error().message(), "Talvo did not accept your session. Retry, or sign in again.");
  EXPECT_EQ(auth::auth_error_of(expired.error()).kind(), auth::AuthError::Kind::SessionExpired);
  // The rejected upload is not repeated with a new token on its own; it fails, and the next call
  // fetches one. That is why exactly two requests are recorded.
  ASSERT_TRUE(upload(UploadAudio::ogg("bytes")).has_value());
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + first);
  EXPECT_NE(got[1].header("Authorization"), got[0].header("Authorization"));
}

TEST_F(Transcription, TheModelPlaceFollowsEveryAnswer) {
  // Starts filled, so the test can tell a place that was cleared from one that was never written.
  model_ = Model{"earlier", "model"};
  stand_in_service().script("POST /v1/transcriptions",
                            R"({"status": 200, "body": "{\"text\":\"hi\"}", "headers": [["talvo-provider", "p"]]})");
  ASSERT_TRUE(upload(UploadAudio::ogg("bytes")).has_value());
  EXPECT_FALSE(model_.has_value()) << "one header alone names no model";
  stand_in_service().script("POST /v1/transcriptions",
                            R"({"status": 500, "headers": [["talvo-provider", "p"], ["talvo-model", "m"]]})");
  EXPECT_FALSE(upload(UploadAudio::ogg("bytes")).has_value());
  EXPECT_EQ(model_, (Model{"p", "m"})) << "whatever the status";
}

TEST_F(Transcription, AnUnreachableServiceIsRetryable) {
  // The discard port, which nothing serves here.
  auto closed = ApiClient::create("http://127.0.0.1:9", client_);
  // Creating the client succeeds with nobody listening; the failure shows only on upload. client_
  // is the fixture's own, so just the upload's origin is out of reach.
  ASSERT_TRUE(closed.has_value());
  auto result = upload_recording_file(**closed, UploadAudio::ogg("bytes"), request_id(), account_, model_, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "Could not reach Talvo. Retry will not charge you twice.");
  EXPECT_TRUE(result.error().is<TemporaryFailure>());
  EXPECT_TRUE(result.error().causes().empty()) << "the transport error is not kept";
}

TEST_F(Transcription, ALiveStreamIsSentWhileTheRecordingGrowsAndEndsWithTheZeroFrame) {
  // The test keeps its handle on the recorder to add samples and end the recording after the
  // stream has moved into the upload.
  auto recorder = audio::Recorder::create(48000);
  auto stream = audio_stream::RecordingStream::create(recorder, 48000);
  history::OutputSettings rewrite;
  // Differs from the default, so the header check below proves that these settings were passed
  // through.
  rewrite.formatting = false;
  // The call blocks until the recording ends, so it needs a thread of its own. With the default
  // launch policy it could be put off until get(), and no bytes would arrive in the loop below.
  auto upload = std::async(std::launch::async, [&] {
    return upload_pcm_stream(*api_, std::move(stream), request_id(), account_, model_, rewrite);
  });
  // The upload thread reads the same samples, so they are changed only under the lock, which is
  // released when the lambda returns.
  auto push = [&](std::size_t n) {
    auto guard = recorder->samples.lock();
    guard->insert(guard->end(), n, std::int16_t{1000});
  };
  push(4800);
  // The stand-in sees the first bytes while the recording is still being made.
  long seen = 0;
  // Waits up to 500 times 10 ms, about five seconds, and stops at the first body bytes.
  for (int i = 0; i < 500 && seen <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = stand_in_service().stream_progress().first;
  }
  ASSERT_GT(seen, 0) << "no body bytes arrived while recording";
  EXPECT_EQ(recorder->state(), audio::RecorderState::Recording);
  EXPECT_FALSE(stand_in_service().stream_progress().second);
  push(9600);
  // Must come after the last push: sealing tells the stream that no more samples follow, and the
  // upload can finish only then.
  recorder->set_state(audio::RecorderState::Sealed);
  auto transcript = upload.get();
  ASSERT_TRUE(transcript.has_value()) << transcript.error().message();

  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(own_headers(got[0]), with_zone({"talvo-rewrite", "Authorization", "Idempotency-Key", "Content-Type",
                                            "talvo-sample-rate"}));
  EXPECT_EQ(got[0].header("talvo-rewrite"), "self-corrections");
  EXPECT_EQ(got[0].header("Content-Type"), "application/vnd.talvo.pcm-stream");
  EXPECT_EQ(got[0].header("talvo-sample-rate"), "24000");
  EXPECT_EQ(got[0].header("Transfer-Encoding"), "chunked");
  const std::string& body = got[0].body;
  // Frames of a u32 length and PCM; 14,400 samples at 48 kHz are 7,200 at 24 kHz.
  std::size_t at = 0, pcm = 0, last = 1;
  // Walks the frames by their lengths. `last` starts at 1, so an empty body cannot pass for one
  // that ends with the zero frame, and `at` meets the body size only if no frame is cut short.
  while (at + 4 <= body.size()) {
    // Little-endian. The unsigned char casts keep bytes from 0x80 up from turning negative, and
    // the top byte is widened before its shift so that it cannot overflow an int.
    last = static_cast<unsigned char>(body[at]) | static_cast<unsigned char>(body[at + 1]) << 8 |
           static_cast<unsigned char>(body[at + 2]) << 16 | static_cast<std::size_t>(static_cast<unsigned char>(body[at + 3])) << 24;
    at += 4 + last;
    pcm += last;
  }
  EXPECT_EQ(at, body.size());
  EXPECT_EQ(last, 0u) << "the body ends with the zero frame";
  // Two bytes a sample, so 14,400 bytes. The count is exact, which means the samples pushed just
  // before the seal were sent too.
  EXPECT_EQ(pcm, 7200u * 2);
  EXPECT_EQ(transcript->text, "heard " + std::to_string(body.size()) + " bytes");
}

TEST_F(Transcription, ACancelledRecordingEndsTheStreamAsAFailureToSend) {
  auto recorder = audio::Recorder::create(48000);
  auto stream = audio_stream::RecordingStream::create(recorder, 48000);
  auto upload = std::async(std::launch::async, [&] {
    return upload_pcm_stream(*api_, std::move(stream), request_id(), account_, model_, {});
  });
  // Gives the upload time to start; the outcome does not depend on it having done so.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  recorder->finish_recording(audio::RecorderState::Cancelled);
  auto result = upload.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().is<TemporaryFailure>());
  // The head goes out before the first frame is pulled, so the stand-in gets
  // the request whenever the cancel came; it is awaited here, or it would be
  // recorded after the next test has cleared the list and counted there.
  auto got = received_once_there(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("Content-Type"), "application/vnd.talvo.pcm-stream");
  // No samples are pushed in this test, so silent audio cannot be mistaken for the four zero bytes
  // of that frame.
  EXPECT_FALSE(got[0].body.ends_with(std::string(4, '\0'))) << "a cancelled stream never sends the zero frame";
}

TEST_F(Transcription, AWavForTheStreamIsSentAsAStreamAndABadOneIsRefused) {
  auto streamed = upload(UploadAudio::wav_as_stream(mono_wav(2400, 24000)));
  ASSERT_TRUE(streamed.has_value()) << streamed.error().message();
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("Content-Type"), "application/vnd.talvo.pcm-stream");
  // A single frame: 4 bytes of length, 2,400 samples of 2 bytes, then the 4 bytes of the zero
  // frame. The file is already at 24 kHz, so the sample count stays the same.
  EXPECT_EQ(got[0].body.size(), 4u + 4800u + 4u);

  std::string stereo = mono_wav(2400, 24000);
  stereo[22] = 2;  // channel count
  auto refused = upload(UploadAudio::wav_as_stream(stereo));
  ASSERT_FALSE(refused.has_value());
  // Still the one request from above: the stereo file is refused before anything is sent.
  EXPECT_EQ(stand_in_service().received().size(), 1u);
}

TEST_F(Transcription, TheCommandLineEncodesAndSendsWithoutRewrites) {
  auto text = transcribe_wav_file(*api_, mono_wav(16000));
  ASSERT_TRUE(text.has_value()) << text.error().message();
  auto got = stand_in_service().received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].header("Content-Type"), "audio/ogg");
  EXPECT_FALSE(got[0].header("talvo-rewrite"));
  EXPECT_TRUE(got[0].body.starts_with("OggS"));
  // The key is made anew for each call, so only its form can be checked.
  EXPECT_TRUE(base::parse_uuid(got[0].header("Idempotency-Key").value_or("")).has_value());
  EXPECT_EQ(*text, "heard " + std::to_string(got[0].body.size()) + " bytes");

  std::string stereo = mono_wav(16000);
  stereo[22] = 2;
  auto refused = transcribe_wav_file(*api_, stereo);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "Could not encode this recording as Opus.");
  // Unlike the transport error of an unreachable service, the reason for a failed encoding is kept
  // as a cause.
  EXPECT_FALSE(refused.error().causes().empty());
}

TEST(TranscriptionParts, RewriteHeader) {
  struct Case {
    bool self_corrections, formatting;
    std::optional<std::string> value;
  } cases[] = {{true, true, "self-corrections, formatting"},
               {true, false, "self-corrections"},
               {false, true, "formatting"},
               {false, false, std::nullopt}};
  for (const auto& c : cases) {
    history::OutputSettings s;
    s.self_corrections = c.self_corrections;
    s.formatting = c.formatting;
    // Set to the opposite of formatting, so code that read this switch in its place would fail
    // each row.
    s.spoken_formatting = !c.formatting;  // the other switches do not matter
    std::vector<http::Header> headers;
    rewrite_header(headers, s);
    // With both switches off the header has to be absent; one with an empty value would fail here.
    if (!c.value) {
      EXPECT_TRUE(headers.empty());
      continue;
    }
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].name, "talvo-rewrite");
    EXPECT_EQ(headers[0].value, *c.value);
  }
}

// Names match in any case and order, and a tab in a value is accepted. A missing header or a
// non-ASCII byte in one value gives no model at all, not half of one.
TEST(TranscriptionParts, ModelHeaders) {
  struct Case {
    std::vector<http::Header> headers;
    std::optional<Model> model;
  } cases[] = {
      {{{"talvo-provider", "deepgram"}, {"talvo-model", "nova-3"}}, Model{"deepgram", "nova-3"}},
      {{{"Talvo-Model", "m\tx"}, {"TALVO-PROVIDER", "p"}}, Model{"p", "m\tx"}},
      {{{"talvo-provider", "p"}}, std::nullopt},
      {{{"talvo-provider", "p"}, {"talvo-model", "caf\xc3\xa9"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    http::Response r;
    r.headers = c.headers;
    EXPECT_EQ(model_headers(r), c.model);
  }
}

// Trimming covers Unicode spaces such as the ideographic one in the second row. A `heard` of
// blanks becomes an empty string and not nullopt, while an empty text is an error even if `heard`
// holds something.
TEST(TranscriptionParts, FinishTranscript) {
  struct Case {
    Transcript in;
    std::optional<Transcript> out;
  } cases[] = {
      {{" word ", std::nullopt}, Transcript{"word", std::nullopt}},
      {{"\xe3\x80\x80two words\n", std::string(" \t")}, Transcript{"two words", std::string("")}},
      {{"a", std::string(" heard ")}, Transcript{"a", std::string("heard")}},
      {{"  \n", std::nullopt}, std::nullopt},
      {{"", std::string("x")}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = finish_transcript(c.in);
    if (!c.out) {
      ASSERT_FALSE(got.has_value()) << c.in.text;
      EXPECT_EQ(got.error().message(), "No speech was recognized. Try a new recording.");
    } else {
      ASSERT_TRUE(got.has_value()) << c.in.text;
      EXPECT_EQ(*got, *c.out);
    }
  }
}

TEST(TranscriptionParts, EncodingAFileRecording) {
  auto wav = UploadAudio::wav(mono_wav(16000));
  ASSERT_TRUE(encode_recording(wav).has_value());
  EXPECT_EQ(wav.kind, UploadAudio::Kind::Ogg);
  EXPECT_TRUE(wav.bytes->starts_with("OggS"));

  // Not a complete WAV, yet it succeeds: this kind is passed over without a look at its bytes.
  auto stream = UploadAudio::wav_as_stream("RIFF");
  ASSERT_TRUE(encode_recording(stream).has_value());
  EXPECT_EQ(stream.kind, UploadAudio::Kind::WavAsStream);

  auto broken = UploadAudio::wav("RIFF-not-really");
  auto failed = encode_recording(broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Could not encode this recording as Opus.");
  // Kind and bytes must stay a matching pair, or a later upload would send WAV bytes labelled as
  // Ogg.
  EXPECT_EQ(broken.kind, UploadAudio::Kind::Wav);
  EXPECT_EQ(*broken.bytes, "RIFF-not-really");
}

}  // namespace
}  // namespace talvo::transcription
