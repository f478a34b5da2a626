/*
 * Accepts or rejects a whole Ogg Opus file held in memory, stopping at the first check that fails.
 * The size and page structure are checked on the raw bytes, then libogg splits the pages into
 * packets. A running packet index picks the treatment: the first is the head, the second the tags,
 * and the rest are decoded as audio. The sample and granule totals gathered on the way are
 * compared after the last page. Decoding to samples is the same pass with a sink, followed by
 * trimming both ends.
 */
#include "talvo_audio/validate/ogg_opus_validate.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "base/utf8.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/encode/opus_error.h"
#include "talvo_audio/validate/ogg_structure.h"

namespace talvo_audio::validate {
namespace {

constexpr std::size_t kMaxFrameSamples = 5760;  // 120 ms at 48 kHz
constexpr std::uint64_t kMaxTagsPacket = 65536;
constexpr std::uint64_t kMaxAudioPacket = 61440;
constexpr std::uint32_t kMaxComments = 128;

// One packet as the Ogg reader hands it out, with where it sits on its page.
struct Packet {
  // Points into libogg's stream storage, which the next page read may move or overwrite, so a
  // packet has to be used up before then.
  std::string_view data;
  bool stream_start = false;
  bool stream_end = false;
  bool first_on_page = false;
  bool ends_page = false;  // the last packet that ends on its page
  bool page_open_after = false;  // another packet begins after it on the same page
  // The granule of the page the packet ends on, shared by all packets ending there; it counts
  // samples up to the last of them.
  std::uint64_t page_granule = 0;
};

// The libogg reader over the whole input; it verifies every page's checksum.
class OggReader {
 public:
  explicit OggReader(std::string_view bytes) {
    ogg_sync_init(&sync_);
    // The whole input is copied into libogg's buffer at once, so no later call has to feed it
    // more.
    char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync_, static_cast<long>(bytes.size()));
  }
  ~OggReader() {
    // The stream state is set up only when a first page arrives, so input without a page leaves
    // nothing to clear here.
    if (stream_ready_) ogg_stream_clear(&stream_);
    ogg_sync_clear(&sync_);
  }
  OggReader(const OggReader&) = delete;
  OggReader& operator=(const OggReader&) = delete;

  // The packets that end on the next page; none at the end of the input.
  std::expected<bool, base::Error> next_page(std::vector<Packet>& out) {
    out.clear();
    ogg_page page;
    const int got = ogg_sync_pageout(&sync_, &page);
    // Zero means libogg wants more data; as everything was submitted at the start, that is the end
    // of the input.
    if (got == 0) return false;
    if (got < 0) return reader_error("a page checksum does not match or its capture pattern is lost");
    if (!stream_ready_) {
      // The serial number is known only from the first page. Later pages must carry the same one,
      // or the page-in below fails.
      ogg_stream_init(&stream_, ogg_page_serialno(&page));
      stream_ready_ = true;
    }
    if (ogg_stream_pagein(&stream_, &page) != 0) return reader_error("the page does not belong to the stream");
    const bool continued = ogg_page_continued(&page) != 0;
    const auto granule = static_cast<std::uint64_t>(ogg_page_granulepos(&page));
    ogg_packet packet;
    int result;
    while ((result = ogg_stream_packetout(&stream_, &packet)) != 0) {
      if (result < 0) return reader_error("a packet is missing between pages");
      Packet p;
      p.data = {reinterpret_cast<const char*>(packet.packet), static_cast<std::size_t>(packet.bytes)};
      p.stream_start = packet.b_o_s != 0;
      p.stream_end = packet.e_o_s != 0;
      // On a continued page the first packet to end began on an earlier page, so it does not count
      // as first here.
      p.first_on_page = out.empty() && !continued;
      p.page_granule = granule;
      out.push_back(p);
    }
    if (!out.empty()) {
      out.back().ends_page = true;
      // A packet that starts here and ends on a later page shares this page.
      out.back().page_open_after = page.header[27 + page.header[26] - 1] == 255;
    }
    return true;
  }

 private:
  static std::unexpected<base::Error> reader_error(const char* description) {
    return std::unexpected(base::Error(description).context("invalid Ogg page or checksum"));
  }

  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  bool stream_ready_ = false;
};

// Reads a little-endian number from its highest byte down: 0x38 0x01 gives 0x0138 = 312. The
// caller makes sure that `at + bytes` lies inside the view.
std::uint64_t le(std::string_view b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::expected<std::uint64_t, base::Error> check_head(const Packet& p) {
  if (!p.stream_start) return base::fail("OpusHead is not the stream start");
  if (!(p.first_on_page && p.ends_page && !p.page_open_after)) return base::fail("OpusHead must be alone on its page");
  if (p.page_granule != 0) return base::fail("OpusHead page granule must be zero");
  // The exact length is settled before the fixed offsets below are read: version at 8, channels at
  // 9, pre-skip at 10 and 11, mapping family at 18.
  if (p.data.size() != 19 || p.data.substr(0, 8) != "OpusHead") return base::fail("invalid mapping-family-0 OpusHead");
  if (p.data[8] != 1) return base::fail("unsupported OpusHead version");
  if (p.data[9] != 1) return base::fail("Opus stream must be mono");
  if (p.data[18] != 0) return base::fail("unsupported Opus channel mapping");
  const std::uint64_t pre_skip = le(p.data, 10, 2);
  if (pre_skip > kMaxPreSkip) return base::fail("Opus pre-skip is excessive");
  return pre_skip;
}

std::expected<void, base::Error> check_tags(const Packet& p) {
  if (p.stream_start) return base::fail("unexpected chained Ogg stream");
  if (p.stream_end) return base::fail("Opus stream has no audio packets");
  // If audio packets end on the same page, its granule counts their samples, so zero is required
  // only when the tags are the last packet to end there.
  if (p.ends_page && p.page_granule != 0) return base::fail("OpusTags page granule must be zero");
  if (p.data.size() > kMaxTagsPacket) return base::fail("OpusTags packet is too large");
  if (p.data.size() < 8 || p.data.substr(0, 8) != "OpusTags") return base::fail("missing OpusTags signature");
  std::size_t at = 8;
  // Takes the next `len` bytes and moves `at` past them. Since `at` never passes the end, the
  // subtraction can't wrap, and a huge declared length is refused without overflowing a sum. With
  // vendor "v", `at` goes 8, 12, 13, 17.
  auto field = [&](std::size_t len, const char* label) -> std::expected<std::string_view, base::Error> {
    if (p.data.size() - at < len) return base::fail(std::string("truncated ") + label);
    const std::string_view out = p.data.substr(at, len);
    at += len;
    return out;
  };
  auto vendor_len = field(4, "OpusTags vendor length");
  if (!vendor_len) return std::unexpected(vendor_len.error());
  auto vendor = field(le(*vendor_len, 0, 4), "OpusTags vendor");
  if (!vendor) return std::unexpected(vendor.error());
  if (!base::is_valid_utf8(*vendor)) return base::fail("OpusTags vendor is not UTF-8");
  auto count = field(4, "OpusTags comment count");
  if (!count) return std::unexpected(count.error());
  const std::uint64_t comments = le(*count, 0, 4);
  if (comments > kMaxComments) return base::fail("too many OpusTags comments");
  // Each comment is a 4-byte length and its text. Bytes left over after the last one are accepted.
  for (std::uint64_t i = 0; i < comments; ++i) {
    auto len = field(4, "OpusTags comment length");
    if (!len) return std::unexpected(len.error());
    auto comment = field(le(*len, 0, 4), "OpusTags comment");
    if (!comment) return std::unexpected(comment.error());
    if (!base::is_valid_utf8(*comment)) return base::fail("OpusTags comment is not UTF-8");
  }
  return {};
}

struct DecoderFree {
  void operator()(OpusDecoder* d) const { opus_decoder_destroy(d); }
};

}  // namespace

std::expected<OggOpusInfo, base::Error> validate_ogg_opus(std::string_view bytes, std::vector<std::int16_t>* sink) {
  if (bytes.empty()) return base::fail("empty Ogg input");
  if (bytes.size() > encode::kMaxOggOpusBytes) {
    return base::fail("Ogg Opus exceeds " + std::to_string(encode::kMaxOggOpusBytes) + " bytes");
  }
  if (auto structure = check_ogg_structure(bytes); !structure) return std::unexpected(structure.error());

  OggReader reader(bytes);
  std::vector<Packet> packets;
  // Counts packets across all pages, so the head and tags are recognised by position alone.
  std::uint64_t index = 0;
  std::uint64_t pre_skip = 0;
  std::unique_ptr<OpusDecoder, DecoderFree> decoder;
  std::array<opus_int16, kMaxFrameSamples> pcm{};
  std::uint64_t decoded = 0;
  std::uint64_t audio_packets = 0;
  bool saw_eos = false;
  std::uint64_t final_granule = 0;
  std::uint64_t final_samples = 0;

  while (true) {
    auto more = reader.next_page(packets);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    for (const Packet& p : packets) {
      if (index == 0) {
        auto head = check_head(p);
        if (!head) return std::unexpected(head.error());
        pre_skip = *head;
      } else if (index == 1) {
        if (auto tags = check_tags(p); !tags) return std::unexpected(tags.error());
        int code = 0;
        decoder.reset(opus_decoder_create(48000, 1, &code));
        if (code != OPUS_OK || !decoder) {
          return base::fail("failed to create Opus decoder: " + encode::opus_error_text(code));
        }
      } else {
        if (p.stream_start) return base::fail("unexpected chained Ogg stream");
        if (saw_eos) return base::fail("data follows Ogg EOS");
        if (p.data.empty()) return base::fail("empty Opus audio packet");
        if (p.data.size() > kMaxAudioPacket) return base::fail("Opus audio packet is too large");
        // The decoder keeps state between packets, so they must be decoded in stream order. The
        // buffer holds 120 ms, the longest packet Opus allows, and `n` is the number of samples
        // produced.
        const int n = opus_decode(decoder.get(), reinterpret_cast<const unsigned char*>(p.data.data()),
                                  static_cast<opus_int32>(p.data.size()), pcm.data(), kMaxFrameSamples, 0);
        if (n < 0) return base::fail("invalid Opus audio packet: " + encode::opus_error_text(n));
        if (n == 0) return base::fail("Opus packet decoded no samples");
        if (sink != nullptr) sink->insert(sink->end(), pcm.begin(), pcm.begin() + n);
        decoded += static_cast<std::uint64_t>(n);
        ++audio_packets;
        // This limit is kMaxDuration plus 9600, which is the largest pre-skip (3840) and one
        // longest packet (5760), so a file of full duration still has room for both trims.
        if (decoded > kMaxDecoded) return base::fail("decoded Opus exceeds the duration limit");
        if (p.ends_page) {
          if (p.stream_end) {
            final_granule = p.page_granule;
            final_samples = static_cast<std::uint64_t>(n);
          } else if (p.page_granule != decoded) {
            return base::fail("non-final Ogg granule disagrees with decoded samples");
          }
        }
        if (p.stream_end && !p.ends_page) return base::fail("EOS packet is not last on its page");
        saw_eos = saw_eos || p.stream_end;
      }
      ++index;
    }
  }
  if (index == 0) return base::fail("missing OpusHead");
  if (index == 1) return base::fail("missing OpusTags");
  if (audio_packets == 0) return base::fail("Opus stream has no audio packets");
  if (!saw_eos) return base::fail("Ogg stream is missing EOS");
  // The order matters, as the first two comparisons keep the unsigned subtractions below from
  // wrapping. With 48960 decoded, granule 48312 and pre-skip 312, the trim is 648, within a last
  // packet of 960, and the duration is 48000.
  if (final_granule < pre_skip) return base::fail("EOS granule is smaller than Opus pre-skip");
  if (decoded < final_granule) return base::fail("EOS granule exceeds decoded samples");
  if (decoded - final_granule > final_samples) return base::fail("EOS granule trims beyond the final Opus packet");
  if (final_granule - pre_skip > kMaxDuration) return base::fail("Opus exceeds the duration limit");
  return OggOpusInfo{final_granule - pre_skip, pre_skip};
}

std::expected<std::vector<std::int16_t>, base::Error> decode_ogg_opus(std::string_view bytes) {
  std::vector<std::int16_t> samples;
  auto info = validate_ogg_opus(bytes, &samples);
  if (!info) return std::unexpected(info.error());
  const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(info->pre_skip, samples.size()));
  // The front goes first, because the duration is counted from after the pre-skip: 48960 samples
  // lose 312, and the remaining 48648 are cut to 48000.
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(skip));
  if (samples.size() > info->duration) samples.resize(static_cast<std::size_t>(info->duration));
  return samples;
}

}  // namespace talvo_audio::validate
