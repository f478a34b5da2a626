#include "sounds/ogg_opus.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace talvo::sounds {
namespace {

constexpr std::size_t kMaxInput = 2000000;
constexpr std::uint64_t kMaxPreSkip = 3840;
constexpr std::uint64_t kMaxDecoded = 5769600;  // 120 s at 48 kHz, the largest pre-skip and one 120 ms frame
constexpr int kMaxFrame = 5760;                 // 120 ms at 48 kHz

base::Error fail(std::string text) { return base::Error(std::move(text)); }

struct OggState {
  ogg_sync_state sync;
  ogg_stream_state stream;
  bool stream_ready = false;
  OggState() { ogg_sync_init(&sync); }
  ~OggState() {
    ogg_sync_clear(&sync);
    if (stream_ready) ogg_stream_clear(&stream);
  }
};

struct DecoderFree {
  void operator()(OpusDecoder* d) const { opus_decoder_destroy(d); }
};

}  // namespace

std::expected<std::vector<std::int16_t>, base::Error> decode_ogg_opus(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(fail("empty Ogg input"));
  if (bytes.size() > kMaxInput) return std::unexpected(fail("Ogg Opus exceeds " + std::to_string(kMaxInput) + " bytes"));

  OggState ogg;
  char* buffer = ogg_sync_buffer(&ogg.sync, static_cast<long>(bytes.size()));
  if (buffer == nullptr) return std::unexpected(fail("invalid Ogg page or checksum"));
  std::memcpy(buffer, bytes.data(), bytes.size());
  ogg_sync_wrote(&ogg.sync, static_cast<long>(bytes.size()));

  std::unique_ptr<OpusDecoder, DecoderFree> decoder;
  std::vector<std::int16_t> samples;
  std::uint64_t pages = 0, packets = 0, pre_skip = 0;
  std::int64_t last_granule = -1;
  bool ended = false;
  ogg_page page;
  while (!ended) {
    const int got = ogg_sync_pageout(&ogg.sync, &page);
    if (got == 0) break;
    if (got < 0) return std::unexpected(fail("invalid Ogg page or checksum"));
    ++pages;
    if (!ogg.stream_ready) {
      ogg_stream_init(&ogg.stream, ogg_page_serialno(&page));
      ogg.stream_ready = true;
    } else if (ogg_page_serialno(&page) != ogg.stream.serialno) {
      return std::unexpected(fail("multiple Ogg logical streams"));
    }
    if (ogg_stream_pagein(&ogg.stream, &page) != 0) return std::unexpected(fail("invalid Ogg page or checksum"));
    if (ogg_page_granulepos(&page) >= 0) last_granule = ogg_page_granulepos(&page);
    ended = ogg_page_eos(&page) != 0;
    ogg_packet packet;
    int out;
    while ((out = ogg_stream_packetout(&ogg.stream, &packet)) != 0) {
      if (out < 0) return std::unexpected(fail("invalid Ogg page or checksum"));
      ++packets;
      if (packets == 1) {
        if (packet.bytes != 19 || std::memcmp(packet.packet, "OpusHead", 8) != 0) {
          return std::unexpected(fail("invalid mapping-family-0 OpusHead"));
        }
        if (packet.packet[8] != 1) return std::unexpected(fail("unsupported OpusHead version"));
        if (packet.packet[9] != 1) return std::unexpected(fail("Opus stream must be mono"));
        if (packet.packet[18] != 0) return std::unexpected(fail("unsupported Opus channel mapping"));
        pre_skip = static_cast<std::uint64_t>(packet.packet[10]) | (static_cast<std::uint64_t>(packet.packet[11]) << 8);
        if (pre_skip > kMaxPreSkip) return std::unexpected(fail("Opus pre-skip is excessive"));
        int error = 0;
        decoder.reset(opus_decoder_create(48000, 1, &error));
        if (!decoder) return std::unexpected(fail(opus_strerror(error)));
        continue;
      }
      if (packets == 2) {
        if (packet.bytes < 8 || std::memcmp(packet.packet, "OpusTags", 8) != 0) {
          return std::unexpected(fail("missing OpusTags"));
        }
        continue;
      }
      if (packet.bytes < 1 || packet.bytes > 61440) return std::unexpected(fail("Ogg packet exceeds its bounded size"));
      std::int16_t frame[kMaxFrame];
      const int n = opus_decode(decoder.get(), packet.packet, static_cast<opus_int32>(packet.bytes), frame, kMaxFrame, 0);
      if (n < 0) return std::unexpected(fail("invalid Opus packet").context("could not decode the recording"));
      if (samples.size() + static_cast<std::size_t>(n) > kMaxDecoded) {
        return std::unexpected(fail("decoded Opus audio exceeds 120 seconds"));
      }
      samples.insert(samples.end(), frame, frame + n);
    }
  }
  if (!ended && ogg.sync.fill > ogg.sync.returned) {
    return std::unexpected(fail(pages == 0 ? "truncated Ogg page header" : "truncated Ogg page body"));
  }
  if (packets == 0) return std::unexpected(fail("missing OpusHead"));
  if (packets < 3) return std::unexpected(fail("Ogg Opus stream is incomplete"));
  if (!ended) return std::unexpected(fail("Ogg stream is missing EOS"));
  if (last_granule < 0 || static_cast<std::uint64_t>(last_granule) < pre_skip) {
    return std::unexpected(fail("Ogg granule position is before the pre-skip"));
  }
  const std::uint64_t duration = static_cast<std::uint64_t>(last_granule) - pre_skip;
  const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(pre_skip, samples.size()));
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(skip));
  if (samples.size() > duration) samples.resize(static_cast<std::size_t>(duration));
  return samples;
}

}  // namespace talvo::sounds
