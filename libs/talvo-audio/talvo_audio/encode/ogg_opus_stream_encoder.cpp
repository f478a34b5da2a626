/*
 * Encodes a mono PCM16 signal of announced length to Ogg Opus piece by piece. create writes the
 * two header pages; push gathers samples into fixed blocks, resamples them to 48 kHz if needed and
 * encodes each full frame; finish flushes the rest and ends the stream. Audio moves from pending_
 * through produced_ to audio_, then as packets into pages_, which send_pages hands to the sink.
 * The length is announced up front because it sets the frame count and the final granule.
 */
#include "talvo_audio/encode/ogg_opus_stream_encoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/encode/opus_error.h"
#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::encode {
namespace {

constexpr std::uint32_t kOpusRate = 48000;
// 20 ms at 48 kHz.
constexpr std::size_t kFrame = 960;
// Buffer size for one encoded packet. A 20 ms frame at 64 kb/s averages 160 bytes, so even large
// variable-rate packets have ample room.
constexpr std::size_t kMaxPacket = 4000;
// Input frames per resampler call; the output depends on how the input is cut.
constexpr std::size_t kResamplerChunk = 1024;

void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
// Writes the lowest byte first, as the Opus headers require whatever the byte order of the
// machine.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::span<const unsigned char> bytes_of(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Applied one after another, so that the first refusal is the one reported.
std::expected<void, base::Error> configure(OpusEncoder* e) {
  // Each control is paired with the name used in its error text. The lambdas are needed because
  // the OPUS_SET macros expand to a request and its argument, which cannot be stored as a value;
  // without captures they convert to plain function pointers.
  const std::array<std::pair<const char*, int (*)(OpusEncoder*)>, 9> controls{{
      {"bitrate", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_BITRATE(64000)); }},
      {"VBR", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_VBR(1)); }},
      {"VBR constraint", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_VBR_CONSTRAINT(0)); }},
      {"complexity", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_COMPLEXITY(10)); }},
      {"bandwidth", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND)); }},
      {"maximum bandwidth",
       [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_MAX_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND)); }},
      {"DTX", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_DTX(0)); }},
      {"in-band FEC", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_INBAND_FEC(0)); }},
      {"packet loss", [](OpusEncoder* x) { return opus_encoder_ctl(x, OPUS_SET_PACKET_LOSS_PERC(0)); }},
  }};
  for (const auto& [name, apply] : controls) {
    if (const int result = apply(e); result < 0) {
      return base::fail(std::string("failed to set Opus ") + name + ": " + opus_error_text(result));
    }
  }
  return {};
}

// Builds the 19-byte identification header: version 1, one channel, pre-skip, input rate, gain 0
// and mapping family 0. The input rate is informative only, as the audio itself is at 48 kHz.
std::string opus_head(std::uint16_t pre_skip, std::uint32_t input_rate) {
  std::string head = "OpusHead";
  head.push_back(1);
  head.push_back(1);
  put_u16(head, pre_skip);
  put_u32(head, input_rate);
  put_u16(head, 0);
  head.push_back(0);
  return head;
}

std::string opus_tags() {
  const std::string vendor = opus_vendor_string();
  std::string tags = "OpusTags";
  put_u32(tags, static_cast<std::uint32_t>(vendor.size()));
  tags += vendor;
  // A comment count of zero is still required after the vendor string.
  put_u32(tags, 0);
  return tags;
}

}  // namespace

// length48_ is the signal's length at 48 kHz, rounded up: 1001 samples at 96000 Hz give (48048000
// + 95999) / 96000 = 501. The rate must not be 0 here, which create ensures before constructing.
OggOpusStreamEncoder::OggOpusStreamEncoder(Key, std::uint32_t rate, std::uint64_t samples, PageSink sink)
    : rate_(rate),
      samples_(samples),
      length48_((samples * kOpusRate + rate - 1) / rate),
      sink_(std::move(sink)),
      writer_(kOggSerial, pages_) {}

std::expected<std::unique_ptr<OggOpusStreamEncoder>, base::Error> OggOpusStreamEncoder::create(std::uint32_t rate,
                                                                                               std::uint64_t samples,
                                                                                               PageSink sink) {
  if (!pcm::rate_in_range(rate)) return base::fail("WAV sample rate must be between 1 and 96000 Hz");
  auto encoder = std::make_unique<OggOpusStreamEncoder>(Key{}, rate, samples, std::move(sink));
  // Headers are written and sent during creation, so a sink that refuses them makes create fail.
  if (auto started = encoder->start(); !started) return std::unexpected(started.error());
  return encoder;
}

std::expected<void, base::Error> OggOpusStreamEncoder::start() {
  // Input already at 48 kHz bypasses the resampler, and an empty signal has nothing to convert. An
  // unset resampler_ is what later selects the direct path.
  if (rate_ != kOpusRate && samples_ != 0) {
    auto resampler = pcm::BandLimitedResampler::create(rate_, kOpusRate, kResamplerChunk);
    if (!resampler) return std::unexpected(resampler.error().context("failed to create band-limited resampler"));
    resampler_.emplace(std::move(*resampler));
    pending_.reserve(kResamplerChunk);
  }
  int code = 0;
  encoder_.reset(opus_encoder_create(kOpusRate, 1, OPUS_APPLICATION_AUDIO, &code));
  if (code != OPUS_OK || !encoder_) return base::fail("failed to create Opus encoder: " + opus_error_text(code));
  if (auto configured = configure(encoder_.get()); !configured) return configured;
  opus_int32 lookahead = 0;
  if (const int result = opus_encoder_ctl(encoder_.get(), OPUS_GET_LOOKAHEAD(&lookahead)); result < 0) {
    return base::fail("failed to get Opus lookahead: " + opus_error_text(result));
  }
  // The pre-skip field of OpusHead has 16 bits.
  if (lookahead < 0 || lookahead > 65535) return base::fail("Opus lookahead does not fit OpusHead");
  const auto pre_skip = static_cast<std::uint16_t>(lookahead);
  total_ = length48_ + pre_skip;
  // Rounds up to whole frames: with a lookahead of 312, 960 samples total 1272, and (1272 + 959) /
  // 960 = 2. The minimum of 1 guarantees an audio packet to carry the end of the stream.
  frames_ = std::max<std::uint64_t>(1, (total_ + kFrame - 1) / kFrame);

  // Each header closes its own page, as Ogg Opus demands, with granule 0 because no audio has been
  // completed yet.
  writer_.write_packet(bytes_of(opus_head(pre_skip, rate_)), 0, OggPageWriter::PacketEnd::page);
  writer_.write_packet(bytes_of(opus_tags()), 0, OggPageWriter::PacketEnd::page);
  return send_pages();
}

// Samples may arrive in pieces of any size. They are regrouped into blocks of kResamplerChunk, so
// the bytes produced do not depend on how the caller cuts them. From an empty pending_, 2500
// samples give two blocks of 1024 and leave 452 waiting.
std::expected<void, base::Error> OggOpusStreamEncoder::push(std::span<const std::int16_t> samples) {
  // pushed_ never exceeds samples_, so the subtraction cannot wrap.
  if (samples.size() > samples_ - pushed_) return base::fail("more samples than announced were pushed");
  pushed_ += samples.size();
  while (!samples.empty()) {
    const std::size_t n = std::min(kResamplerChunk - pending_.size(), samples.size());
    for (const std::int16_t s : samples.first(n)) pending_.push_back(pcm::to_float(s));
    samples = samples.subspan(n);
    // A partial block waits for the next push or for finish.
    if (pending_.size() < kResamplerChunk) break;
    if (auto converted = convert_pending(); !converted) return converted;
    if (auto encoded = encode_frames(false); !encoded) return encoded;
    if (auto sent = send_pages(); !sent) return sent;
  }
  return {};
}

// Converts the last partial block, drains the resampler, and only then encodes the remaining
// frames. Encoding earlier would pad with silence while real audio was still to come.
std::expected<void, base::Error> OggOpusStreamEncoder::finish() {
  if (pushed_ != samples_) return base::fail("fewer samples than announced were pushed");
  if (auto converted = convert_pending(); !converted) return converted;
  if (resampler_) {
    produced_.clear();
    // The resampler holds back output while it waits for more input; draining it yields the tail
    // of the signal.
    if (auto drained = resampler_->drain(produced_); !drained) {
      return std::unexpected(drained.error().context("failed to resample WAV"));
    }
    take_audio(produced_);
  }
  // take_audio never goes past length48_, so a mismatch means that too little audio came out.
  if (taken48_ != length48_) return base::fail("resampler returned an unexpected duration");
  if (auto encoded = encode_frames(true); !encoded) return encoded;
  return send_pages();
}

std::expected<void, base::Error> OggOpusStreamEncoder::convert_pending() {
  // At 48 kHz the block goes straight to audio_. Otherwise it passes through the resampler, which
  // is not called for an empty block.
  if (!resampler_) {
    take_audio(pending_);
  } else if (!pending_.empty()) {
    produced_.clear();
    if (auto ran = resampler_->process(pending_, produced_); !ran) {
      return std::unexpected(ran.error().context("failed to resample WAV"));
    }
    take_audio(produced_);
  }
  pending_.clear();
  return {};
}

// Drops whatever the resampler yields beyond length48_, so rounding or filter tail cannot lengthen
// the signal.
void OggOpusStreamEncoder::take_audio(std::span<const float> produced) {
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(produced.size(), length48_ - taken48_));
  audio_.insert(audio_.end(), produced.begin(), produced.begin() + static_cast<std::ptrdiff_t>(n));
  taken48_ += n;
}

// With all false, only full frames are encoded and the rest stays in audio_: a first block of 1024
// at 48 kHz gives one frame and leaves 64 samples. With all true, it runs on until frames_ packets
// exist.
std::expected<void, base::Error> OggOpusStreamEncoder::encode_frames(bool all) {
  std::size_t at = 0;
  std::array<float, kFrame> frame{};
  while (frame_index_ < frames_ && (all || audio_.size() - at >= kFrame)) {
    const std::size_t n = std::min(kFrame, audio_.size() - at);
    // Clearing first pads a short last frame with silence. When no audio is left, n is 0 and the
    // whole frame is silent, which pushes the lookahead's worth of signal out of the encoder.
    frame.fill(0.0f);
    std::copy_n(audio_.begin() + static_cast<std::ptrdiff_t>(at), n, frame.begin());
    at += n;
    if (auto encoded = encode_frame(frame); !encoded) return encoded;
  }
  // Removed once after the loop, so the remaining samples are moved a single time and not per
  // frame.
  audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(at));
  return {};
}

std::expected<void, base::Error> OggOpusStreamEncoder::encode_frame(std::span<const float> frame) {
  std::array<unsigned char, kMaxPacket> packet{};
  const opus_int32 len = opus_encode_float(encoder_.get(), frame.data(), kFrame, packet.data(), kMaxPacket);
  if (len < 0) return base::fail("failed to encode Opus frame: " + opus_error_text(len));
  if (len == 0) return base::fail("Opus encoder returned an empty packet");
  // Counted before the packet is written, since the granule position includes the frame just
  // encoded: the first packet gets 960.
  ++frame_index_;
  const bool last = frame_index_ == frames_;
  // The last packet carries total_ instead of a multiple of 960, so a decoder trims the padding,
  // and it also marks the end of the stream.
  writer_.write_packet(std::span(packet.data(), static_cast<std::size_t>(len)), last ? total_ : frame_index_ * kFrame,
                       last ? OggPageWriter::PacketEnd::stream : OggPageWriter::PacketEnd::normal);
  return {};
}

std::expected<void, base::Error> OggOpusStreamEncoder::send_pages() {
  // Most blocks complete no page, and the sink is not called with empty data.
  if (pages_.empty()) return {};
  // Checked before delivery, so the sink never receives bytes past the limit, though it keeps the
  // pages it was given earlier.
  if (auto fits = check_ogg_opus_size(bytes_sent_ + pages_.size()); !fits) return fits;
  bytes_sent_ += pages_.size();
  auto sent = sink_(pages_);
  pages_.clear();
  return sent;
}

}  // namespace talvo_audio::encode
