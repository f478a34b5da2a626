#include "talvo_audio/encode/ogg_opus_encoder.h"

#include <opus/opus.h>

#include <array>
#include <memory>
#include <vector>

#include "talvo_audio/encode/ogg_page_writer.h"
#include "talvo_audio/encode/opus_error.h"
#include "talvo_audio/pcm/band_limited_resampler.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo_audio::encode {
namespace {

constexpr std::uint32_t kOpusRate = 48000;
constexpr std::size_t kFrame = 960;
constexpr std::size_t kMaxPacket = 4000;

std::unexpected<base::Error> fail(std::string text) { return std::unexpected(base::Error(std::move(text))); }

struct EncoderFree {
  void operator()(OpusEncoder* e) const { opus_encoder_destroy(e); }
};

void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::span<const unsigned char> bytes_of(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

std::expected<std::vector<float>, base::Error> to_48k(std::vector<float> signal, std::uint32_t rate) {
  if (rate == kOpusRate || signal.empty()) return signal;
  const std::uint64_t expected = (signal.size() * std::uint64_t{kOpusRate} + rate - 1) / rate;
  auto resampler = pcm::BandLimitedResampler::create(rate, kOpusRate, 1024);
  if (!resampler) return std::unexpected(resampler.error().context("failed to create band-limited resampler"));
  auto out = resampler->process_all(signal);
  if (!out) return std::unexpected(out.error().context("failed to resample WAV"));
  if (out->size() != expected && out->size() != expected + 1) return fail("resampler returned an unexpected duration");
  out->resize(expected);
  return out;
}

}  // namespace

std::string opus_vendor_string() { return std::string("talvo-audio ") + opus_get_version_string(); }

std::expected<std::string, base::Error> encode_wav_to_ogg_opus(std::string_view bytes) {
  auto wav = pcm::read_wav(bytes);
  if (!wav) return std::unexpected(wav.error().context("invalid WAV container"));
  if (wav->channels != 1) return fail("WAV must be mono");
  if (wav->is_float || wav->bits_per_sample != 16) return fail("WAV must contain 16-bit PCM");
  if (!pcm::rate_in_range(wav->sample_rate)) return fail("WAV sample rate must be between 1 and 96000 Hz");
  if (wav->declared_samples() > std::uint64_t{wav->sample_rate} * pcm::kMaxSeconds) return fail("WAV exceeds 120 seconds");
  auto samples = pcm::read_pcm16_samples(*wav);
  if (!samples) return std::unexpected(samples.error().context("invalid PCM16 sample data"));

  std::vector<float> signal(samples->size());
  for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = pcm::to_float((*samples)[i]);
  auto resampled = to_48k(std::move(signal), wav->sample_rate);
  if (!resampled) return std::unexpected(resampled.error());
  const std::vector<float>& audio = *resampled;
  const std::uint64_t n = audio.size();

  int code = 0;
  std::unique_ptr<OpusEncoder, EncoderFree> encoder(opus_encoder_create(kOpusRate, 1, OPUS_APPLICATION_AUDIO, &code));
  if (code != OPUS_OK || !encoder) return fail("failed to create Opus encoder: " + opus_error_text(code));
  OpusEncoder* e = encoder.get();
  // Applied one after another, so that the first refusal is the one reported.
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
      return fail(std::string("failed to set Opus ") + name + ": " + opus_error_text(result));
    }
  }
  opus_int32 lookahead = 0;
  if (const int result = opus_encoder_ctl(e, OPUS_GET_LOOKAHEAD(&lookahead)); result < 0) {
    return fail("failed to get Opus lookahead: " + opus_error_text(result));
  }
  if (lookahead < 0 || lookahead > 65535) return fail("Opus lookahead does not fit OpusHead");
  const auto pre_skip = static_cast<std::uint16_t>(lookahead);
  const std::uint64_t total = n + pre_skip;
  const std::uint64_t frames = std::max<std::uint64_t>(1, (total + kFrame - 1) / kFrame);

  std::string out;
  out.reserve(n / 6 + 4096);
  OggPageWriter writer(kOggSerial, out);

  std::string head = "OpusHead";
  head.push_back(1);
  head.push_back(1);
  put_u16(head, pre_skip);
  put_u32(head, wav->sample_rate);
  put_u16(head, 0);
  head.push_back(0);
  writer.write_packet(bytes_of(head), 0, OggPageWriter::PacketEnd::page);

  const std::string vendor = opus_vendor_string();
  std::string tags = "OpusTags";
  put_u32(tags, static_cast<std::uint32_t>(vendor.size()));
  tags += vendor;
  put_u32(tags, 0);
  writer.write_packet(bytes_of(tags), 0, OggPageWriter::PacketEnd::page);

  std::array<float, kFrame> frame{};
  std::array<unsigned char, kMaxPacket> packet{};
  for (std::uint64_t k = 0; k < frames; ++k) {
    frame.fill(0.0f);
    const std::uint64_t from = k * kFrame;
    if (from < n) {
      const std::uint64_t to = std::min<std::uint64_t>(n, from + kFrame);
      std::copy(audio.begin() + static_cast<std::ptrdiff_t>(from), audio.begin() + static_cast<std::ptrdiff_t>(to),
                frame.begin());
    }
    const opus_int32 len = opus_encode_float(e, frame.data(), kFrame, packet.data(), kMaxPacket);
    if (len < 0) return fail("failed to encode Opus frame: " + opus_error_text(len));
    if (len == 0) return fail("Opus encoder returned an empty packet");
    const bool last = k + 1 == frames;
    writer.write_packet(std::span(packet.data(), static_cast<std::size_t>(len)), last ? total : (k + 1) * kFrame,
                        last ? OggPageWriter::PacketEnd::stream : OggPageWriter::PacketEnd::normal);
  }
  return within_ogg_opus_limit(std::move(out));
}

std::expected<std::string, base::Error> within_ogg_opus_limit(std::string encoded) {
  if (encoded.size() > kMaxOggOpusBytes) {
    return fail("encoded Opus exceeds " + std::to_string(kMaxOggOpusBytes) + " bytes");
  }
  return encoded;
}

}  // namespace talvo_audio::encode
