/*
 * Resamples 48 kHz recordings to the output's rate and plays them, either on the calling thread or
 * on a detached one. Starting a playback decodes first, on the caller's thread, so a bad file is
 * returned as an error, while a later playing failure goes to standard error. The stop flag is
 * shared between the returned handle and the playing thread.
 */
#include "sounds/playback.h"

#include <cmath>
#include <cstdio>

#include "base/detached_thread.h"
#include "talvo_audio/playback/output.h"
#include "talvo_audio/validate/ogg_opus_validate.h"

namespace talvo::sounds {

std::vector<float> recording_signal(std::span<const std::int16_t> samples, std::uint32_t rate) {
  const std::size_t n = samples.size();
  if (n == 0 || rate == 0) return {};
  // Source samples per output sample: at 8000 Hz it is 6, so 480 samples become 80.
  const double ratio = 48000.0 / static_cast<double>(rate);
  const auto m = static_cast<std::size_t>(std::round(static_cast<double>(n) / ratio));
  std::vector<float> out(m);
  for (std::size_t i = 0; i < m; ++i) {
    const double pos = static_cast<double>(i) * ratio;
    // Limiting k and next to the last index keeps reads in bounds; past the last pair the final
    // sample is held.
    const std::size_t k = std::min(static_cast<std::size_t>(pos), n - 1);
    const std::size_t next = k + 1 < n ? k + 1 : k;
    const float frac = static_cast<float>(pos - static_cast<double>(k));
    out[i] = (static_cast<float>(samples[next]) * frac + (1.0f - frac) * static_cast<float>(samples[k])) / 32768.0f;
  }
  return out;
}

std::expected<void, base::Error> play_recording(std::span<const std::int16_t> samples, const std::atomic<bool>* stop) {
  return play_on_default_output([samples](std::uint32_t rate) { return recording_signal(samples, rate); }, stop);
}

std::expected<RecordingPlayback, base::Error> start_recording_playback(std::string id,
                                                                       std::span<const std::uint8_t> ogg_opus) {
  auto samples = talvo_audio::validate::decode_ogg_opus(
      std::string_view(reinterpret_cast<const char*>(ogg_opus.data()), ogg_opus.size()));
  if (!samples) return std::unexpected(samples.error());
  RecordingPlayback playback{std::move(id), std::chrono::steady_clock::time_point{},
                             std::chrono::duration<double>(static_cast<double>(samples->size()) / 48000.0),
                             std::make_shared<std::atomic<bool>>(false)};
  // The thread owns the samples and a share of the flag, so it can outlive the handle; the
  // duration is computed above, before the samples are moved away.
  base::spawn_detached([samples = std::move(*samples), stop = playback.stop] {
    if (auto played = play_recording(samples, stop.get()); !played) {
      std::fprintf(stderr, "Could not play the recording: %s\n", played.error().full().c_str());
    }
  });
  playback.started = std::chrono::steady_clock::now();
  return playback;
}

}  // namespace talvo::sounds
