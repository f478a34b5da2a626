/*
 * Reads the live upload body from shared recorders, finished or still filling, and checks the
 * bytes that come out. read_all drains a stream with repeated reads until one returns 0, and parse
 * takes the result apart into frame lengths and samples, so frame sizes, sample counts and errors
 * can be checked separately. Recorders are filled beforehand, filled while a reader runs on
 * another thread, or broken on purpose. The last test sends WAV files through
 * decode_stream_recording.
 */
#include "audio_stream/recording_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <stdexcept>
#include <thread>

#include "audio/seal.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"

namespace talvo::audio_stream {
namespace {

using audio::Recorder;
using audio::RecorderState;

struct Body {
  std::vector<std::uint32_t> frames;  // lengths, the end marker included
  std::string pcm;
};

// Splits a whole body into its frames; fails the test on a malformed body.
Body parse(const std::string& body) {
  Body out;
  std::size_t at = 0;
  // A length prefix needs four bytes; a shorter tail ends the loop and is then caught by the size
  // check below.
  while (at + 4 <= body.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.data() + at);
    // Unsigned bytes keep a value above 127 from being sign-extended. 8192 arrives as 00 20 00 00,
    // and 0x20 << 8 gives 8192 again. The top byte is widened first, because shifting a plain int
    // by 24 could reach its sign bit.
    const std::uint32_t len = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
    out.frames.push_back(len);
    at += 4;
    EXPECT_LE(at + len, body.size());
    out.pcm += body.substr(at, len);
    at += len;
    if (len == 0) break;
  }
  EXPECT_EQ(at, body.size()) << "bytes after the end marker";
  return out;
}

// `chunk` must be above 0: a read into an empty buffer also returns 0, which this loop takes for
// the end of the body. On failure the bytes read so far are dropped.
std::expected<std::string, base::Error> read_all(RecordingStream& stream, std::size_t chunk = 1000) {
  std::string out;
  std::vector<char> buffer(chunk);
  while (true) {
    auto n = stream.read(buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return out;
    out.append(buffer.data(), *n);
  }
}

// Values stay within -10000 to 9999, so the cast loses nothing, and neighbours differ, so a lost
// or repeated sample shows up in a comparison: i = 300 gives 11100 - 10000 = 1100.
std::vector<std::int16_t> ramp(std::size_t n) {
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
  return out;
}

TEST(RecordingStream, FinishedRecordingStreamsEverythingThenTheEndMarker) {
  const std::pair<std::uint32_t, std::size_t> cases[] = {{48000, 48000}, {24000, 10000}, {16000, 333}, {44100, 0}};
  for (auto [rate, n] : cases) {
    auto recorder = Recorder::from_samples(ramp(n));
    auto stream = RecordingStream::create(recorder, rate);
    const auto body = read_all(stream);
    ASSERT_TRUE(body) << body.error().message();
    const Body parsed = parse(*body);
    ASSERT_FALSE(parsed.frames.empty());
    EXPECT_EQ(parsed.frames.back(), 0u);
    EXPECT_EQ(body->substr(body->size() - 4), std::string(4, '\0'));
    for (std::size_t i = 0; i + 1 < parsed.frames.size(); ++i) {
      EXPECT_GE(parsed.frames[i], 1u);
      EXPECT_LE(parsed.frames[i], 8192u);
    }
    // The output length is rounded up: 333 samples at 16000 Hz make 499.5 at 24 kHz, so 500
    // samples or 1000 bytes. The case with no samples expects 0 bytes and just the end marker.
    EXPECT_EQ(parsed.pcm.size(), 2 * ((std::uint64_t{n} * 24000 + rate - 1) / rate)) << rate;
    EXPECT_TRUE(recorder->drained_at.get());
    // Counted in captured samples, before resampling.
    EXPECT_EQ(recorder->consumed.load(), n);
    std::vector<char> more(16);
    EXPECT_EQ(stream.read(more).value(), 0u) << "a read after the end returns 0 again";
  }
}

TEST(RecordingStream, At24kHzFullPushesAreSingleMaximalFrames) {
  // Two full pushes of 4096 samples give 8192 bytes each, and the last 10 samples give 20.
  const auto samples = ramp(4096 * 2 + 10);
  auto stream = RecordingStream::create(Recorder::from_samples(samples), 24000);
  const Body parsed = parse(*read_all(stream));
  EXPECT_EQ(parsed.frames, (std::vector<std::uint32_t>{8192, 8192, 20, 0}));
  EXPECT_EQ(parsed.pcm, talvo_audio::pcm::samples_to_bytes(samples));
}

TEST(RecordingStream, OneByteReadsGiveTheSameBody) {
  auto a = RecordingStream::create(Recorder::from_samples(ramp(5000)), 16000);
  auto b = RecordingStream::create(Recorder::from_samples(ramp(5000)), 16000);
  // One-byte reads split even the length prefix, so the stream has to keep its place inside a
  // frame between calls.
  EXPECT_EQ(*read_all(a, 1), *read_all(b, 65536));
  std::vector<char> none;
  EXPECT_EQ(a.read(none).value(), 0u);
}

TEST(RecordingStream, FollowsALiveRecordingUntilItIsSealed) {
  auto recorder = Recorder::create(48000);
  auto stream = RecordingStream::create(recorder, 48000);
  auto reader = std::async(std::launch::async, [&] { return read_all(stream); });
  const auto samples = ramp(48000);
  for (std::size_t at = 0; at < samples.size(); at += 4800) {
    {
      // The guard lives in its own block, so the lock is free during the sleep and the reader can
      // get at the new samples.
      auto guard = recorder->samples.lock();
      guard->insert(guard->end(), samples.begin() + at, samples.begin() + at + 4800);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // Sealing comes after the last insert; done earlier, the reader could end the body with samples
  // still to come.
  recorder->set_state(RecorderState::Sealed);
  const auto body = reader.get();
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(parse(*body).pcm.size(), 48000u);
  EXPECT_EQ(recorder->backlog_bytes(48000), 0u);
}

TEST(RecordingStream, RefusedSealEndsAWaitingReaderQuickly) {
  auto recorder = Recorder::create(48000);
  {
    auto guard = recorder->samples.lock();
    guard->assign(100, 0);  // far too short
  }
  auto stream = RecordingStream::create(recorder, 48000);
  auto reader = std::async(std::launch::async, [&] { return read_all(stream); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the reader should wait";
  // Taken before the seal call, so the limit covers the refusal itself and the reader's wake-up;
  // 60 ms leaves room for several waits of kIdleWait.
  const auto refused_at = std::chrono::steady_clock::now();
  ASSERT_FALSE(audio::seal_recording(*recorder, 48000));
  const auto body = reader.get();
  const auto waited = std::chrono::steady_clock::now() - refused_at;
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().message(), "Recording cancelled or timed out");
  EXPECT_LT(waited, std::chrono::milliseconds(60));
}

TEST(RecordingStream, BrokenBufferAndResamplerFailuresEndTheBody) {
  auto broken = Recorder::create(10);
  try {
    auto guard = broken->samples.lock();
    // The exception unwinds through the guard while it holds the lock, and from then on the buffer
    // counts as broken.
    throw std::runtime_error("holder ended abnormally");
  } catch (const std::runtime_error&) {
  }
  auto stream = RecordingStream::create(broken, 48000);
  EXPECT_EQ(read_all(stream).error().message(), "Recording buffer unavailable");

  // 12100 samples at 100 Hz last 121 s; the low rate keeps the test small.
  auto too_long = RecordingStream::create(Recorder::from_samples(std::vector<std::int16_t>(100 * 121, 5)), 100);
  EXPECT_EQ(read_all(too_long).error().message(), "Audio exceeds 120 seconds");
}

TEST(RecordingStreamDeathTest, RateOutOfRangeStopsTheProgram) {
  EXPECT_DEATH(RecordingStream::create(Recorder::create(1), 0), "capture rate is in range");
  EXPECT_DEATH(RecordingStream::create(Recorder::create(1), 96001), "capture rate is in range");
}

TEST(DecodeStreamRecording, AcceptsMono16BitUpTo120Seconds) {
  const auto wav = [](std::size_t n, std::uint32_t rate) {
    return *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(std::vector<std::int16_t>(n, 7)), rate);
  };
  auto exact = decode_stream_recording(wav(100 * 120, 100));
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(exact->recorder()->state(), RecorderState::Sealed);
  EXPECT_EQ(parse(*read_all(*exact)).pcm.size(), 2u * 24000 * 120);

  // One sample past 120 s: the writer refuses that, so the header is edited.
  std::string over = wav(100 * 120 + 10, 96000);
  // At 96000 Hz these 12010 samples last about 0.13 s; with the rate field rewritten to 100, low
  // byte first, they last 120.1 s.
  over[24] = 100, over[25] = 0, over[26] = 0, over[27] = 0;
  struct Case {
    std::string bytes;
    const char* error;
  };
  // Each edit overwrites a 16-bit little-endian header field at a byte offset. The stereo case
  // also sets the block size to 4, two channels of two bytes, so that the header stays consistent.
  auto edited = [&](std::vector<std::pair<std::size_t, std::uint16_t>> edits) {
    std::string w = wav(10, 8000);
    for (auto [at, value] : edits) w[at] = static_cast<char>(value), w[at + 1] = static_cast<char>(value >> 8);
    return w;
  };
  const Case cases[] = {
      {over, "Recording is too long"},
      {edited({{22, 2}, {32, 4}}), "Invalid streaming recording"},  // stereo
      {edited({{34, 8}}), "Invalid streaming recording"},            // 8-bit
      {edited({{20, 3}}), "Invalid streaming recording"},            // float
      {"not a wav", "truncated WAV header"},
      {"RIFF....WAVE", "no fmt chunk found"},
  };
  for (const Case& c : cases) {
    auto stream = decode_stream_recording(c.bytes);
    ASSERT_FALSE(stream) << c.error;
    EXPECT_EQ(stream.error().message(), c.error);
  }
}

}  // namespace
}  // namespace talvo::audio_stream
