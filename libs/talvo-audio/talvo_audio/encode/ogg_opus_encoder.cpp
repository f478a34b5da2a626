/*
 * Turns a 16-bit mono WAV, from memory or from a file, into Ogg Opus by feeding its samples to
 * OggOpusStreamEncoder. Both paths check the format first, announce the sample count to the
 * encoder, push the samples and then call finish. The first error ends the run and is returned.
 */
#include "talvo_audio/encode/ogg_opus_encoder.h"

#include <opus/opus.h>

#include <algorithm>
#include <vector>

#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav_file.h"

namespace talvo_audio::encode {
namespace {

}  // namespace

std::string opus_vendor_string() { return std::string("talvo-audio ") + opus_get_version_string(); }

// The order decides which message a WAV with several faults gets: channels, sample form, rate,
// then length. The length limit is inclusive, so at 16000 Hz 1920000 samples pass and 1920001 do
// not.
std::expected<void, base::Error> check_encodable(const pcm::WavFile& wav) {
  if (wav.channels != 1) return base::fail("WAV must be mono");
  if (wav.is_float || wav.bits_per_sample != 16) return base::fail("WAV must contain 16-bit PCM");
  if (!pcm::rate_in_range(wav.sample_rate)) return base::fail("WAV sample rate must be between 1 and 96000 Hz");
  if (wav.declared_samples() > std::uint64_t{wav.sample_rate} * pcm::kMaxSeconds) return base::fail("WAV exceeds 120 seconds");
  return {};
}

std::expected<std::string, base::Error> encode_wav_to_ogg_opus(std::string_view bytes) {
  auto wav = pcm::read_wav(bytes);
  if (!wav) return std::unexpected(wav.error().context("invalid WAV container"));
  if (auto fit = check_encodable(*wav); !fit) return std::unexpected(fit.error());
  auto samples = pcm::read_pcm16_samples(*wav);
  if (!samples) return std::unexpected(samples.error().context("invalid PCM16 sample data"));

  // Declared before the encoder, whose sink appends to it by reference.
  std::string out;
  // 64 kb/s is 8000 bytes per second, which is 48000 / 6; 4096 more leaves room for headers. One
  // second at 16000 Hz reserves 12096 bytes. This is only an estimate, and the string can still
  // grow.
  out.reserve(samples->size() * 48000 / wav->sample_rate / 6 + 4096);
  auto encoder = OggOpusStreamEncoder::create(wav->sample_rate, samples->size(), [&out](std::string_view pages) {
    out += pages;
    return std::expected<void, base::Error>();
  });
  if (!encoder) return std::unexpected(encoder.error());
  if (auto pushed = (*encoder)->push(*samples); !pushed) return std::unexpected(pushed.error());
  if (auto finished = (*encoder)->finish(); !finished) return std::unexpected(finished.error());
  return out;
}

std::expected<void, base::Error> encode_wav_file_to_ogg_opus(const std::filesystem::path& path, PageSink sink) {
  auto input = pcm::WavFileSamples::open(path);
  if (!input) return std::unexpected(input.error());
  if (auto fit = check_encodable(input->format()); !fit) return std::unexpected(fit.error());
  const std::uint32_t rate = input->format().sample_rate;
  auto encoder = OggOpusStreamEncoder::create(rate, input->format().declared_samples(), std::move(sink));
  if (!encoder) return std::unexpected(encoder.error());
  // The size affects memory use, not the output, since push regroups samples into blocks of its
  // own. Below 50 Hz the division gives 0, so one sample is the minimum; an empty buffer could
  // never take any.
  std::vector<std::int16_t> piece(std::max<std::uint32_t>(rate / 50, 1));  // 20 ms
  while (true) {
    auto read = input->read(piece);
    if (!read) return std::unexpected(read.error().context("invalid PCM16 sample data"));
    if (*read == 0) break;
    if (auto pushed = (*encoder)->push(std::span(piece).first(*read)); !pushed) return pushed;
  }
  // Pads and closes the stream, and fails if the file yielded fewer samples than its header
  // declared.
  return (*encoder)->finish();
}

std::expected<void, base::Error> check_ogg_opus_size(std::uint64_t bytes) {
  if (bytes > kMaxOggOpusBytes) return base::fail("encoded Opus exceeds " + std::to_string(kMaxOggOpusBytes) + " bytes");
  return {};
}

}  // namespace talvo_audio::encode
