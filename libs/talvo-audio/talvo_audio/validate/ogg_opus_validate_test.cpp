/*
 * Exercises the validator on files from three sources: real encoder output, streams assembled
 * packet by packet, and copies with a few bytes changed and their checksums repaired. Well-formed
 * files must report the right duration and pre-skip. Faulty ones sit in a table in which each row
 * breaks one rule and names the exact message expected. The opus-tools programs take part as an
 * independent encoder, so opusenc has to be installed.
 */
#include "talvo_audio/validate/ogg_opus_validate.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <functional>

#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/encode/ogg_page_writer.h"
#include "talvo_audio/testing/ogg_pages.h"

namespace talvo_audio::validate {
namespace {

namespace fx = fixtures;
using End = encode::OggPageWriter::PacketEnd;

std::string encoded(std::uint32_t rate, std::size_t samples) {
  auto ogg = encode::encode_wav_to_ogg_opus(fx::wav_of(fx::speechy(rate, samples), rate));
  EXPECT_TRUE(ogg);
  // The expected length at 48 kHz is rounded up: 100 samples at 44100 Hz are 108.8, so 109.
  EXPECT_EQ(fx::opus_tools_verdict(*ogg, (std::uint64_t{samples} * 48000 + rate - 1) / rate), "");
  return *ogg;
}

const std::string& one_second() {
  // Encoded once and shared by the tests. Edits go through changed(), which works on a copy.
  static const std::string file = encoded(48000, 48000);
  return file;
}
const std::string& twelve_seconds() {
  // Long enough to spread its audio over several pages, which the non-final granule case needs;
  // one second fits on a single audio page.
  static const std::string file = encoded(48000, 48000 * 12);
  return file;
}

// Builds a 19-byte head that is valid with the default arguments; each argument lets a case spoil
// one field. The default pre-skip of 312 is the one the encoder's files carry.
std::string head(std::uint16_t pre_skip = 312, char version = 1, char channels = 1, char mapping = 0) {
  std::string h = "OpusHead";
  h += version;
  h += channels;
  // Low byte first: 312 is 0x0138 and is stored as 0x38, 0x01.
  h += std::string{static_cast<char>(pre_skip), static_cast<char>(pre_skip >> 8)};
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  h += std::string("\x80\xbb\0\0\0\0", 6);
  h += mapping;
  return h;
}

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// The lengths written here match their strings, so cases about a wrong or cut length spell out the
// packet by hand.
std::string tags(const std::string& vendor = "v", std::vector<std::string> comments = {}) {
  std::string t = "OpusTags" + le32(static_cast<std::uint32_t>(vendor.size())) + vendor +
                  le32(static_cast<std::uint32_t>(comments.size()));
  for (const auto& c : comments) t += le32(static_cast<std::uint32_t>(c.size())) + c;
  return t;
}

// Real Opus packets of silence, `frame` samples each.
std::vector<std::string> silent_packets(int count, int frame = 960) {
  int code = 0;
  OpusEncoder* e = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &code);
  // `frame` must be a length Opus can encode at 48 kHz; the tests use 960 (20 ms) and 5760 (120
  // ms), the latter to reach the duration limits with few packets.
  std::vector<float> pcm(static_cast<std::size_t>(frame), 0.0f);
  std::vector<std::string> out;
  unsigned char packet[4000];
  for (int i = 0; i < count; ++i) {
    const int len = opus_encode_float(e, pcm.data(), frame, packet, sizeof packet);
    out.emplace_back(reinterpret_cast<const char*>(packet), static_cast<std::size_t>(len));
  }
  opus_encoder_destroy(e);
  return out;
}

// A packet for the page writer: its bytes, the granule position handed over with it, and whether
// it closes its page or the stream.
struct Craft {
  std::string data;
  std::uint64_t granule;
  End end;
};

std::string craft(const std::vector<Craft>& packets) {
  std::string out;
  encode::OggPageWriter writer(1, out);
  for (const Craft& p : packets) {
    writer.write_packet({reinterpret_cast<const unsigned char*>(p.data.data()), p.data.size()}, p.granule, p.end);
  }
  return out;
}

// A head page, a tags page and audio packets (960 samples each) ending the stream.
std::string crafted(const std::string& h, const std::string& t, const std::vector<std::string>& audio,
                    std::uint64_t frame = 960, std::uint64_t final_granule = 0) {
  std::vector<Craft> packets{{h, 0, End::page}, {t, 0, End::page}};
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const bool last = i + 1 == audio.size();
    // The granule is the running sample count, 960 then 1920 for two packets. A `final_granule` of
    // 0 means none was given, so the last packet keeps its running count.
    packets.push_back({audio[i], last && final_granule != 0 ? final_granule : frame * (i + 1),
                       last ? End::stream : End::normal});
  }
  return craft(packets);
}

// Applies a change to a copy of `file` and repairs the page checksums.
std::string changed(const std::string& file, const std::function<void(std::string&, std::vector<fx::Page>&)>& edit,
                    bool fix = true) {
  std::string out = file;
  auto pages = fx::pages(out);
  edit(out, pages);
  // Without the repair, a changed byte would fail the checksum first and hide the fault under
  // test. The two table rows that pass false expect a message from the structure check, which runs
  // before libogg compares checksums.
  if (fix) fx::fix_all_checksums(out);
  return out;
}

TEST(ValidateOggOpus, EncoderOutputValidatesWithTheGivenDuration) {
  // Covers an empty signal, a rate that must be resampled, and a length that doesn't convert
  // evenly to 48 kHz.
  const std::pair<std::uint32_t, std::size_t> cases[] = {{48000, 48000}, {48000, 0}, {16000, 16000}, {44100, 100}};
  for (auto [rate, n] : cases) {
    const auto info = validate_ogg_opus(encoded(rate, n));
    ASSERT_TRUE(info) << info.error().full();
    EXPECT_EQ(info->duration, (std::uint64_t{n} * 48000 + rate - 1) / rate) << rate;
    // The pre-skip counts 48 kHz samples and stays the same whatever the input rate.
    EXPECT_EQ(info->pre_skip, 312u);
  }
}

TEST(ValidateOggOpus, AcceptsOtherWellFormedFilesFromOpusenc) {
  for (auto [rate, n] : {std::pair{48000u, 24000u}, {16000u, 4800u}}) {
    const auto wav = fx::temp_file("in.wav", fx::wav_of(fx::speechy(rate, n), rate));
    const auto out = wav.parent_path() / "opusenc.opus";
    // Files from another encoder show that the reader isn't fitted to this library's own output.
    const auto enc = fx::run("opusenc --quiet --comment TITLE=test " + wav.string() + " " + out.string());
    ASSERT_EQ(enc.status, 0) << "opusenc (opus-tools) could not run: " << enc.output;
    std::ifstream in(out, std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), {});
    const auto info = validate_ogg_opus(ogg);
    ASSERT_TRUE(info) << info.error().full();
    // Both lengths convert without a remainder (4800 at 16 kHz is 14400), so no rounding is
    // involved.
    EXPECT_EQ(info->duration, std::uint64_t{n} * 48000 / rate);
    std::filesystem::remove(wav);
    std::filesystem::remove(out);
  }
}

TEST(ValidateOggOpus, DecodeGivesTheSignalWithoutPreSkipAndPadding) {
  // The second case checks the conversion to 48 kHz: 1234 * 3 = 3702.
  for (auto [rate, n, expected] : {std::tuple{48000u, 48000u, 48000u}, {16000u, 1234u, 3702u}}) {
    const auto samples = decode_ogg_opus(encoded(rate, n));
    ASSERT_TRUE(samples) << samples.error().full();
    EXPECT_EQ(samples->size(), expected);
  }
  // The decoded signal follows the input: correlation with the original is high.
  const auto original = fx::speechy(48000, 48000);
  const auto decoded = *decode_ogg_opus(one_second());
  // Normalised correlation: identical shapes give 1 at any volume. Opus is lossy, so samples can't
  // be compared for equality.
  double dot = 0, a = 0, b = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    dot += double(original[i]) * decoded[i];
    a += double(original[i]) * original[i];
    b += double(decoded[i]) * decoded[i];
  }
  EXPECT_GT(dot / std::sqrt(a * b), 0.9);
}

TEST(ValidateOggOpus, PreSkipLimitIsInclusive) {
  const auto at_limit = changed(one_second(), [](std::string& b, auto& p) {
    // Skips the page header and the first 10 bytes of the head to reach its two-byte pre-skip
    // field.
    fx::put_le(b, p[0].offset + p[0].header_len + 10, 3840, 2);
  });
  const auto info = validate_ogg_opus(at_limit);
  ASSERT_TRUE(info) << info.error().full();
  EXPECT_EQ(info->pre_skip, 3840u);
  // The final granule is still 48000 + 312, so a larger pre-skip shortens the duration, here to
  // 44472.
  EXPECT_EQ(info->duration, 48000u + 312 - 3840);
}

TEST(ValidateOggOpus, SilentStreamWithGranuleAtPreSkipHasNoDuration) {
  // One packet decodes to 960 samples and the final granule is 312. The 648 trimmed lie within
  // that packet, so the file is valid, and removing the pre-skip leaves nothing.
  const auto file = crafted(head(312), tags(), silent_packets(1), 960, 312);
  const auto info = validate_ogg_opus(file);
  ASSERT_TRUE(info) << info.error().full();
  EXPECT_EQ(info->duration, 0u);
  EXPECT_TRUE(decode_ogg_opus(file)->empty());
}

struct Case {
  const char* name;
  // A function, so that a file is built only when its row runs and not when the table is set up.
  std::function<std::string()> file;
  const char* error;
};

// `at` counts from the start of the page. In the Ogg header, byte 4 is the version, 5 the flags,
// 14 starts the serial number, 18 the sequence number, and 26 is the segment count.
std::string with_page_byte(const std::string& file, std::size_t page, std::size_t at, char value, bool fix = true) {
  return changed(file, [&](std::string& b, auto& p) { b[p[page].offset + at] = value; }, fix);
}

std::string set_granule(const std::string& file, std::size_t page, std::uint64_t granule) {
  return changed(file, [&](std::string& b, auto& p) {
    // The granule position is the 8-byte field at offset 6 of the page header.
    fx::put_le(b, p[page == ~std::size_t{0} ? p.size() - 1 : page].offset + 6, granule, 8);
  });
}

// No real page has this index, so set_granule takes it to mean the last page, whatever the page
// count.
const std::size_t kLast = ~std::size_t{0};

const std::vector<Case>& cases() {
  // The limit rows sit just past their bounds. 1002 packets of 5760 decode to 5771520, above
  // 5769600; 1001 give 5765760, which passes that check but exceeds the duration limit of 5760000.
  // A granule of 51 * 960 - 961 trims 961 samples from a last packet of 960. Pre-skip 3841 and 129
  // comments are one too many.
  static const std::vector<Case> list = {
      {"empty", [] { return std::string(); }, "empty Ogg input"},
      {"oversized", [] { return std::string(2000001, 'O'); }, "Ogg Opus exceeds 2000000 bytes"},
      {"second copy appended", [] { return one_second() + one_second(); },
       "trailing data or chained stream after Ogg EOS"},
      {"zero byte appended", [] { return one_second() + std::string(1, '\0'); },
       "trailing data or chained stream after Ogg EOS"},
      {"cut inside a page header",
       [] { return one_second().substr(0, fx::pages(one_second()).back().offset + 10); },
       "truncated Ogg page header"},
      {"third capture pattern", [] { return with_page_byte(one_second(), 2, 3, 'X', false); },
       "invalid or trailing Ogg capture data"},
      {"stream version", [] { return with_page_byte(one_second(), 1, 4, 1); }, "unsupported Ogg stream version"},
      {"page flags", [] { return with_page_byte(one_second(), 1, 5, 8); }, "invalid Ogg page flags"},
      {"too many pages",
       [] {
         // Two header pages and 50099 audio pages make 50101, one above kMaxOggPages. The payload
         // "x" needn't be valid Opus, because pages are counted before anything is decoded.
         std::vector<Craft> packets{{head(), 0, End::page}, {tags(), 0, End::page}};
         for (int i = 0; i < 50099; ++i) packets.push_back({"x", 0, i == 50098 ? End::stream : End::page});
         return craft(packets);
       },
       "too many Ogg pages"},
      {"second BOS", [] { return with_page_byte(one_second(), 1, 5, 2); }, "invalid Ogg BOS placement"},
      {"no BOS", [] { return with_page_byte(one_second(), 0, 5, 0); }, "invalid Ogg BOS placement"},
      {"stray continuation", [] { return with_page_byte(one_second(), 1, 5, 1); },
       "inconsistent Ogg packet continuation"},
      {"second serial", [] { return with_page_byte(one_second(), 1, 14, 'Z'); }, "multiple Ogg logical streams"},
      {"sequence gap", [] { return with_page_byte(one_second(), 2, 18, 5); }, "non-contiguous Ogg page sequence"},
      {"no segments", [] { return with_page_byte(one_second(), 1, 26, 0, false); }, "empty Ogg page"},
      {"cut in the lacing table",
       [] { return one_second().substr(0, fx::pages(one_second()).back().offset + 28); },
       "truncated Ogg lacing table"},
      {"cut in the body", [] { return one_second().substr(0, one_second().size() - 1); }, "truncated Ogg page body"},
      {"head of 20 bytes", [] { return crafted(head() + "x", tags(), silent_packets(2)); },
       "Ogg packet exceeds its bounded size"},
      {"completed page without granule", [] { return set_granule(one_second(), 1, ~std::uint64_t{0}); },
       "completed Ogg page has no granule"},
      {"incomplete page with granule",
       [] { return set_granule(crafted(head(), tags("v" + std::string(65100, 'v')), silent_packets(2)), 1, 0); },
       "incomplete Ogg page has a granule"},
      {"EOS inside a packet",
       [] {
         // The tags packet is 8 + 4 + 65101 + 4 = 65117 bytes. A page holds at most 255 * 255 =
         // 65025, so page 1 ends in the middle of the packet, and flag 4 marks that page as the
         // end of the stream.
         return with_page_byte(crafted(head(), tags("v" + std::string(65100, 'v')), silent_packets(2)), 1, 5, 4);
       },
       "Ogg EOS ends with an incomplete packet"},
      {"no EOS", [] { return with_page_byte(one_second(), fx::pages(one_second()).size() - 1, 5, 0); },
       "Ogg stream is missing EOS"},
      {"only headers", [] { return craft({{head(), 0, End::page}, {tags(), 0, End::stream}}); },
       "Ogg Opus stream is incomplete"},
      {"flipped body byte",
       [] {
         std::string b = one_second();
         // Flips one bit in the audio page's body and leaves the checksum stale, so the structure
         // stays intact and the checksum is what catches it.
         b[fx::pages(b)[2].offset + fx::pages(b)[2].header_len + 5] ^= 0x40;
         return b;
       },
       "invalid Ogg page or checksum"},
      {"head shares its page",
       [] {
         auto audio = silent_packets(2);
         // End::normal leaves the page open after the head, so the tags land on the same page.
         return craft({{head(), 0, End::normal}, {tags(), 0, End::page}, {audio[0], 960, End::normal},
                       {audio[1], 1920, End::stream}});
       },
       "OpusHead must be alone on its page"},
      {"head granule", [] { return set_granule(one_second(), 0, 5); }, "OpusHead page granule must be zero"},
      {"head magic", [] { return with_page_byte(one_second(), 0, 28 + 7, 'X'); }, "invalid mapping-family-0 OpusHead"},
      {"head of 18 bytes", [] { return crafted(head().substr(0, 18), tags(), silent_packets(2)); },
       "invalid mapping-family-0 OpusHead"},
      {"head version", [] { return crafted(head(312, 2), tags(), silent_packets(2)); }, "unsupported OpusHead version"},
      {"stereo head", [] { return crafted(head(312, 1, 2), tags(), silent_packets(2)); }, "Opus stream must be mono"},
      {"channel mapping", [] { return crafted(head(312, 1, 1, 1), tags(), silent_packets(2)); },
       "unsupported Opus channel mapping"},
      {"pre-skip 3841", [] { return crafted(head(3841), tags(), silent_packets(5)); }, "Opus pre-skip is excessive"},
      {"tags granule", [] { return set_granule(one_second(), 1, 7); }, "OpusTags page granule must be zero"},
      {"tags magic", [] { return crafted(head(), "OpusTagz" + le32(0) + le32(0), silent_packets(2)); },
       "missing OpusTags signature"},
      {"tags too short", [] { return crafted(head(), "Opus", silent_packets(2)); }, "missing OpusTags signature"},
      {"vendor length cut", [] { return crafted(head(), "OpusTags\x01\x00", silent_packets(2)); },
       "truncated OpusTags vendor length"},
      {"vendor cut", [] { return crafted(head(), "OpusTags" + le32(100) + "short", silent_packets(2)); },
       "truncated OpusTags vendor"},
      {"vendor not UTF-8", [] { return crafted(head(), tags("\xff"), silent_packets(2)); },
       "OpusTags vendor is not UTF-8"},
      {"comment count cut", [] { return crafted(head(), "OpusTags" + le32(1) + "v", silent_packets(2)); },
       "truncated OpusTags comment count"},
      {"129 comments", [] { return crafted(head(), tags("v", std::vector<std::string>(129, "a=b")), silent_packets(2)); },
       "too many OpusTags comments"},
      {"comment length cut", [] { return crafted(head(), "OpusTags" + le32(1) + "v" + le32(2) + "\x01", silent_packets(2)); },
       "truncated OpusTags comment length"},
      {"comment cut",
       [] { return crafted(head(), "OpusTags" + le32(1) + "v" + le32(1) + le32(9) + "a=b", silent_packets(2)); },
       "truncated OpusTags comment"},
      {"comment not UTF-8", [] { return crafted(head(), tags("v", {"a=\xc0\x80"}), silent_packets(2)); },
       "OpusTags comment is not UTF-8"},
      {"empty audio packet", [] { return crafted(head(), tags(), {silent_packets(1)[0], ""}); },
       "empty Opus audio packet"},
      {"corrupt audio packet", [] { return crafted(head(), tags(), {std::string("\x03\x00", 2), "x"}); },
       "invalid Opus audio packet: The compressed data passed is corrupted"},
      {"over the decode limit", [] { return crafted(head(0), tags(), silent_packets(1002, 5760), 5760); },
       "decoded Opus exceeds the duration limit"},
      {"non-final granule", [] { return set_granule(twelve_seconds(), 2, fx::pages(twelve_seconds())[2].granule + 1); },
       "non-final Ogg granule disagrees with decoded samples"},
      {"final granule under pre-skip", [] { return set_granule(one_second(), kLast, 311); },
       "EOS granule is smaller than Opus pre-skip"},
      {"final granule past decode", [] { return set_granule(one_second(), kLast, 51 * 960 + 1); },
       "EOS granule exceeds decoded samples"},
      {"final granule trims too much", [] { return set_granule(one_second(), kLast, 51 * 960 - 961); },
       "EOS granule trims beyond the final Opus packet"},
      {"over the duration limit", [] { return crafted(head(0), tags(), silent_packets(1001, 5760), 5760); },
       "Opus exceeds the duration limit"},
  };
  return list;
}

TEST(ValidateOggOpus, EachFaultGivesItsMessage) {
  // The pages are head, tags and audio, so page 2 is also the last one. If the encoder laid the
  // file out differently, the rows would change the wrong page, and this stops the test first.
  ASSERT_EQ(fx::pages(one_second()).size(), 3u);  // the cases below assume one audio page
  for (const Case& c : cases()) {
    const auto info = validate_ogg_opus(c.file());
    EXPECT_FALSE(info) << c.name;
    // Reading the error of a successful result is undefined, so a file accepted by mistake is
    // reported above and skipped here.
    if (info) continue;
    // message() gives the outermost text. For a libogg failure that is the context "invalid Ogg
    // page or checksum" and not the detail beneath it.
    EXPECT_EQ(info.error().message(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace talvo_audio::validate
