/*
 * Tests the whole path from WAV bytes to Ogg Opus. The page layout is checked field by field
 * against values worked out from the input length, and the exact bytes are pinned by digest.
 * Further tests compare file and memory encoding, make the sink fail, and try inputs at and beyond
 * the limits. Signals and page parsing come from the fixtures.
 */
#include "talvo_audio/encode/ogg_opus_encoder.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/sha256.h"
#include "talvo_audio/testing/ogg_pages.h"

namespace talvo_audio::encode {
namespace {

namespace fx = fixtures;

// Asks a fresh encoder with the same rate, channel count and application as the one under test, so
// the expected pre-skip follows the libopus in use instead of a fixed number.
std::uint32_t expected_lookahead() {
  int code = 0;
  OpusEncoder* e = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &code);
  opus_int32 lookahead = 0;
  opus_encoder_ctl(e, OPUS_GET_LOOKAHEAD(&lookahead));
  opus_encoder_destroy(e);
  return static_cast<std::uint32_t>(lookahead);
}

// Checks the stream's layout page by page for a signal of n48 samples at 48 kHz.
void check_layout(const std::string& ogg, std::uint32_t input_rate, std::uint64_t n48) {
  const auto pages = fx::pages(ogg);
  ASSERT_GE(pages.size(), 3u);
  // Pages must cover the output to its last byte, or trailing data would go unnoticed by the loop
  // below.
  ASSERT_EQ(pages.back().end(), ogg.size()) << "bytes after the last page";
  const std::uint32_t pre_skip = expected_lookahead();

  // Identification header alone on a BOS page with granule 0.
  EXPECT_EQ(pages[0].flags, 2u);
  EXPECT_EQ(pages[0].granule, 0u);
  // One lacing value of 19 means a single 19-byte packet, the size of an OpusHead without a
  // channel mapping table.
  ASSERT_EQ(pages[0].lacing, std::vector<unsigned>{19});
  const std::size_t head = pages[0].offset + pages[0].header_len;
  EXPECT_EQ(ogg.substr(head, 8), "OpusHead");
  // After the 8-byte magic come version 1 and one channel, then the pre-skip, the input rate, a
  // zero gain and mapping family 0, with numbers in little-endian order.
  EXPECT_EQ(ogg[head + 8], 1);
  EXPECT_EQ(ogg[head + 9], 1);
  EXPECT_EQ(fx::le(ogg, head + 10, 2), pre_skip);
  EXPECT_EQ(fx::le(ogg, head + 12, 4), input_rate);
  EXPECT_EQ(fx::le(ogg, head + 16, 2), 0u);
  EXPECT_EQ(ogg[head + 18], 0);

  // Comment header alone on the second page: vendor string and no comments.
  EXPECT_EQ(pages[1].flags, 0u);
  EXPECT_EQ(pages[1].granule, 0u);
  ASSERT_EQ(pages[1].completed(), 1);
  const std::size_t tags = pages[1].offset + pages[1].header_len;
  const std::string vendor = opus_vendor_string();
  EXPECT_EQ(ogg.substr(tags, 8), "OpusTags");
  EXPECT_EQ(fx::le(ogg, tags + 8, 4), vendor.size());
  EXPECT_EQ(ogg.substr(tags + 12, vendor.size()), vendor);
  EXPECT_EQ(fx::le(ogg, tags + 12 + vendor.size(), 4), 0u);
  // The 16 bytes besides the vendor string are the 8-byte magic, the 4-byte vendor length and the
  // 4-byte comment count.
  EXPECT_EQ(pages[1].body_len, 16 + vendor.size());

  std::uint64_t audio_packets = 0;
  // The decoder drops pre_skip samples at the start, so the stream must run that much longer than
  // the signal for its end to survive.
  const std::uint64_t total = n48 + pre_skip;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].sequence, i);
    EXPECT_EQ(pages[i].serial, kOggSerial);
    // The page checksum is stored at byte 22 of the page header.
    EXPECT_EQ(fx::le(ogg, pages[i].offset + 22, 4), fx::checksum_of(ogg, pages[i])) << "page " << i;
    // The two header pages are covered above; what follows holds for audio pages only.
    if (i < 2) continue;
    EXPECT_EQ(pages[i].flags & 2u, 0u);
    EXPECT_EQ((pages[i].flags & 4u) != 0, i + 1 == pages.size()) << "EOS on page " << i;
    audio_packets += pages[i].completed();
    if (i + 1 < pages.size()) {
      // A granule position counts 48 kHz samples up to the last packet completed on the page, 960
      // for each packet.
      EXPECT_EQ(pages[i].granule, audio_packets * 960) << "page " << i;
    } else {
      // The last granule is the true length, not a multiple of 960, which tells a decoder how much
      // of the padded final frame to drop.
      EXPECT_EQ(pages[i].granule, total);
      // The packet count is the total rounded up to whole frames. With a lookahead of 312, for
      // example, 960 samples make 1272, which needs 2 packets.
      EXPECT_EQ(audio_packets, std::max<std::uint64_t>(1, (total + 959) / 960));
    }
  }
}

TEST(EncodeOggOpus, LayoutIsExactAndOpusToolsAgree) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::uint64_t samples48;
  };
  // The third number is samples * 48000 / rate rounded up: 1001 samples at 96000 Hz are 500.5 and
  // give 501, and one sample at 11025 Hz is 4.35 and gives 5. The empty signal must still yield a
  // valid stream.
  const Case cases[] = {{48000, 0, 0},        {48000, 960, 960},         {16000, 16000, 48000},
                        {44100, 44100, 48000}, {8000, 12345, 74070},     {96000, 1001, 501},
                        {48000, 48000 * 3, 48000 * 3}, {11025, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.samples) + " samples");
    const auto ogg = encode_wav_to_ogg_opus(fx::wav_of(fx::speechy(c.rate, c.samples), c.rate));
    ASSERT_TRUE(ogg) << ogg.error().full();
    check_layout(*ogg, c.rate, c.samples48);

    EXPECT_EQ(fx::opus_tools_verdict(*ogg, c.samples48), "");
  }
}

// The exact bytes of the encoder's output, pinned by digest so that a change in
// how the input is read, resampled or paged cannot alter a single byte. libopus
// and libsoxr pick their vector code by the processor at run time, so each kind of
// processor has its own bytes: one digest set per kind seen, and every case must
// match the same set. The vendor string (checked above) names the libopus version.
TEST(EncodeOggOpus, OutputBytesAreUnchanged) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::array<std::string_view, 2> digests;
  };
  // Lengths that end inside a resampler chunk, an Opus frame and a 255-packet page.
  const Case cases[] = {
      {48000, 48000 * 6 + 123,
       {"f4f402a99c7f27792e45cc3e4cb930b4fe86195733ed94ede59134eae060902c",
        "ec4559c597b09769317468007a8781e11a7051fb41d266605e089620f33476c5"}},
      {44100, 44100 * 6 + 777,
       {"6a0147aaa353c3bdaf6cbaa14c0783220753428266920833b7431057f360b2c9",
        "74c10432f18745231aa1ba46170f47c291d8bec8b54eff29df106873b6feca8e"}},
      {16000, 16000 * 2 + 5,
       {"559902420af4ac03481545dfbaf2f2e9a2bb397e7b3af08218e78e46e364bb67",
        "98c202cec1a3da930e17061f537031078b3e2b2edb2c20fe7f03ca1e0f47fb1a"}},
      {96000, 96000 + 1,
       {"20e85e57037089ad0792fcc9e41d9f136f5feeea53ee938a0f75db4647d02dfb",
        "9dd3fc6fc9f5df69b2f8ddb215a9035ea72a82343ca5a14817ab9d83eb088310"}},
      {8000, 1,
       {"1c1a96fb4c5084c8bfc02ac070b12cac3bc336a076dbf549b30de17c9846104d",
        "c96ed4b828f1bd6a8274354c05c4c4fc0d8cb12c0913035f779f0e5565a95bf3"}},
  };
  // Set by the first case and then fixed, so a mix of digests from different sets fails even if
  // each one is known.
  std::optional<std::size_t> kind;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.samples) + " samples");
    const auto ogg = encode_wav_to_ogg_opus(fx::wav_of(fx::speechy(c.rate, c.samples, 7), c.rate));
    ASSERT_TRUE(ogg) << ogg.error().full();
    const std::string digest = base::sha256_hex(*ogg);
    if (!kind) {
      const auto found = std::ranges::find(c.digests, digest);
      // The digest is printed so that output from a new kind of processor can be recognised and
      // added.
      ASSERT_NE(found, c.digests.end()) << "unknown output " << digest;
      kind = static_cast<std::size_t>(found - c.digests.begin());
    }
    EXPECT_EQ(digest, c.digests[*kind]);
  }
}

// From a file, the pages reach the sink while the file is read, whole pages
// at a time, and together they are the in-memory encoding.
TEST(EncodeOggOpus, AFileIsEncodedPageByPage) {
  // Twelve seconds make about 600 packets, enough to fill several pages before the input ends.
  const std::string wav = fx::wav_of(fx::speechy(16000, 16000 * 12), 16000);
  std::vector<std::string> deliveries;
  const auto encoded =
      encode_wav_file_to_ogg_opus(fx::temp_file("pages.wav", wav), [&](std::string_view pages) {
        deliveries.emplace_back(pages);
        return std::expected<void, base::Error>();
      });
  ASSERT_TRUE(encoded) << encoded.error().full();
  EXPECT_GT(deliveries.size(), 3u) << "pages were held back until the end";
  std::string joined;
  for (const std::string& d : deliveries) {
    // A delivery that starts with the capture pattern begins on a page boundary.
    EXPECT_TRUE(d.starts_with("OggS"));
    joined += d;
  }
  // The file is pushed in pieces of 320 samples and the memory version in one go, so equality also
  // shows that the cut of the input does not matter.
  EXPECT_EQ(joined, *encode_wav_to_ogg_opus(wav));

  int calls = 0;
  const auto refused = encode_wav_file_to_ogg_opus(fx::temp_file("pages.wav", wav), [&](std::string_view) {
    ++calls;
    // The very first delivery is refused, so the error must come back with its message unchanged
    // and without another call to the sink.
    return std::expected<void, base::Error>(std::unexpect, base::Error("disk full"));
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "disk full");
  EXPECT_EQ(calls, 1) << "nothing is encoded after the sink fails";
}

// The input fills exactly one frame, but the lookahead pushes the total past 960, so a second
// packet has to carry the rest. Both packets share the one audio page after the two header pages.
TEST(EncodeOggOpus, SecondPacketOfA960SampleSignalEndsTheStream) {
  const auto ogg = encode_wav_to_ogg_opus(fx::wav_of(fx::speechy(48000, 960), 48000));
  ASSERT_TRUE(ogg);
  const auto pages = fx::pages(*ogg);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2].completed(), 2);
  EXPECT_EQ(pages[2].granule, 960 + expected_lookahead());
  EXPECT_EQ(fx::opus_tools_verdict(*ogg, 960), "");
}

TEST(EncodeOggOpus, RefusesUnfitInput) {
  // Starts from a valid 16-bit file and overwrites header fields at their fixed offsets: format
  // tag at 20, channels at 22, rate at 24, block size at 32 and bits at 34. This makes headers
  // that a normal writer would not produce.
  const auto wav16 = [](std::uint16_t channels, std::uint16_t tag, std::uint16_t bits, std::uint32_t rate,
                        std::size_t frames) {
    std::string w = fx::wav_of(std::vector<std::int16_t>(frames * channels, 3), 96000);
    const std::uint16_t bytes = static_cast<std::uint16_t>((bits + 7) / 8);
    fx::put_le(w, 20, tag, 2);
    fx::put_le(w, 22, channels, 2);
    fx::put_le(w, 24, rate, 4);
    fx::put_le(w, 32, channels * bytes, 2);
    fx::put_le(w, 34, bits, 2);
    // Other sample widths need the data resized and its length at offset 40 updated, so the file
    // is refused for its format and not for a wrong size. Ten 8-bit mono frames leave 10 bytes
    // after the 44-byte header.
    if (bytes != 2) {
      const std::size_t data = frames * channels * bytes;
      w.resize(44 + data);
      fx::put_le(w, 40, data, 4);
    }
    return w;
  };
  struct Case {
    std::string wav;
    const char* error;
    const char* cause;
  };
  std::string truncated = fx::wav_of(std::vector<std::int16_t>(100, 1), 8000);
  // The header still declares 200 bytes of samples, but only 56 remain after its 44 bytes. The
  // format check passes and the failure comes from reading the samples.
  truncated.resize(100);
  // Format tag 1 is PCM and 3 is IEEE float. Each WAV breaks one rule, and the length case is a
  // single sample over 120 s.
  const Case cases[] = {
      {"just some text, not audio", "invalid WAV container", "no RIFF tag found"},
      {wav16(2, 1, 16, 8000, 10), "WAV must be mono", nullptr},
      {wav16(1, 1, 8, 8000, 10), "WAV must contain 16-bit PCM", nullptr},
      {wav16(1, 3, 32, 8000, 10), "WAV must contain 16-bit PCM", nullptr},
      {wav16(1, 1, 16, 0, 10), "WAV sample rate must be between 1 and 96000 Hz", nullptr},
      {wav16(1, 1, 16, 96001, 10), "WAV sample rate must be between 1 and 96000 Hz", nullptr},
      {wav16(1, 1, 16, 16000, 16000 * 120 + 1), "WAV exceeds 120 seconds", nullptr},
      {truncated, "invalid PCM16 sample data", "sample data ends early"},
  };
  for (const Case& c : cases) {
    const auto ogg = encode_wav_to_ogg_opus(c.wav);
    ASSERT_FALSE(ogg) << c.error;
    EXPECT_EQ(ogg.error().message(), c.error);
    // A null cause means that only the message is compared.
    if (c.cause != nullptr) {
      EXPECT_EQ(ogg.error().causes(), std::vector<std::string>{c.cause});
    }
  }
}

// The 120 s limit is inclusive: 1920000 samples at 16000 Hz become 5760000 at 48 kHz, and the last
// granule adds the lookahead.
TEST(EncodeOggOpus, ExactlyTheLongestRecordingIsAccepted) {
  const auto ogg = encode_wav_to_ogg_opus(fx::wav_of(std::vector<std::int16_t>(16000 * 120, 0), 16000));
  ASSERT_TRUE(ogg) << ogg.error().full();
  EXPECT_EQ(fx::pages(*ogg).back().granule, 48000u * 120 + expected_lookahead());
  EXPECT_EQ(fx::opus_tools_verdict(*ogg, 48000u * 120), "");
}

TEST(EncodeOggOpus, OutputAboveTheSizeLimitIsRefused) {
  // Exactly the limit passes and one byte more is refused.
  EXPECT_TRUE(check_ogg_opus_size(kMaxOggOpusBytes));
  const auto over = check_ogg_opus_size(kMaxOggOpusBytes + 1);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "encoded Opus exceeds 2000000 bytes");
}

}  // namespace
}  // namespace talvo_audio::encode
