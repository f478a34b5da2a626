#pragma once
// Encoding 16-bit mono samples to Ogg Opus while they are read: samples go in a
// piece at a time and every Ogg page goes to the sink as soon as it is
// complete, so memory stays at one resampler chunk, one Opus frame and one page
// whatever the length. The bytes are those of encode_wav_to_ogg_opus.

#include <opus/opus.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "talvo_audio/encode/ogg_page_writer.h"
#include "talvo_audio/pcm/band_limited_resampler.h"

namespace talvo_audio::encode {

// Takes each complete page (or run of pages); an error ends the encoding.
using PageSink = std::function<std::expected<void, base::Error>(std::string_view pages)>;

class OggOpusStreamEncoder {
  struct Key {};  // only create() constructs

 public:
  // `samples` is the number the caller will push: the last page's granule
  // position depends on it. The two header pages go to the sink at once.
  static std::expected<std::unique_ptr<OggOpusStreamEncoder>, base::Error> create(std::uint32_t rate,
                                                                                  std::uint64_t samples,
                                                                                  PageSink sink);
  OggOpusStreamEncoder(Key, std::uint32_t rate, std::uint64_t samples, PageSink sink);
  OggOpusStreamEncoder(const OggOpusStreamEncoder&) = delete;
  OggOpusStreamEncoder& operator=(const OggOpusStreamEncoder&) = delete;

  std::expected<void, base::Error> push(std::span<const std::int16_t> samples);
  // After the last push: the rest of the signal, padding and the last page.
  std::expected<void, base::Error> finish();

 private:
  struct EncoderFree {
    void operator()(OpusEncoder* e) const { opus_encoder_destroy(e); }
  };
  std::expected<void, base::Error> start();
  // Resamples the pending input (or passes it through at 48 kHz) into audio_.
  std::expected<void, base::Error> convert_pending();
  // Keeps the 48 kHz signal at its exact length: what lies past it is dropped.
  void take_audio(std::span<const float> produced);
  // Encodes every whole frame of audio_ (with `all`, the last partial one and the padding too).
  std::expected<void, base::Error> encode_frames(bool all);
  std::expected<void, base::Error> encode_frame(std::span<const float> frame);
  std::expected<void, base::Error> send_pages();

  std::uint32_t rate_;
  std::uint64_t samples_;
  std::uint64_t pushed_ = 0;
  std::uint64_t length48_;  // the signal's length at 48 kHz
  std::uint64_t taken48_ = 0;
  std::uint64_t total_ = 0;  // length48_ plus the encoder's pre-skip
  std::uint64_t frames_ = 0;
  std::uint64_t frame_index_ = 0;
  std::uint64_t bytes_sent_ = 0;
  PageSink sink_;
  std::optional<pcm::BandLimitedResampler> resampler_;
  std::unique_ptr<OpusEncoder, EncoderFree> encoder_;
  std::vector<float> pending_;  // input not yet resampled, less than one chunk
  std::vector<float> produced_;
  std::vector<float> audio_;  // 48 kHz signal not yet encoded
  std::string pages_;
  OggPageWriter writer_;
};

}  // namespace talvo_audio::encode
