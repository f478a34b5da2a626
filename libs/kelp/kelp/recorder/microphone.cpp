/*
 * Runs a capture device that can be stopped and started again while its samples stay in one shared
 * buffer. `samples_` outlives `device_`, and an empty `device_` is what marks the capture as
 * paused. Reading and writing take the buffer's lock and cut the requested range to what the
 * buffer holds.
 */
#include "kelp/recorder/microphone.h"

#include <algorithm>
#include <span>
#include <utility>

#include "kelp/tooling/recorder/write_wav.h"

namespace kelp::recorder {

std::expected<MicrophoneCapture, base::Error> MicrophoneCapture::open(const Microphone& microphone, std::uint32_t rate) {
  // With no buffer passed in, the new device brings its own, which the constructor picks up
  // through recorder().
  auto opened = talvo::audio::open_device(microphone.device, {.rate = rate, .into = nullptr});
  if (!opened) return std::unexpected(opened.error());
  return MicrophoneCapture(microphone, rate, std::move(*opened));
}

// Relies on the declaration order of the members: `samples_` is taken from `open` before `open` is
// moved into `device_`.
MicrophoneCapture::MicrophoneCapture(Microphone microphone, std::uint32_t rate, talvo::audio::Microphone open)
    : microphone_(std::move(microphone)), rate_(rate), samples_(open.recorder()), device_(std::move(open)) {}

void MicrophoneCapture::pause() { device_.reset(); }  // joins the capture thread

std::expected<void, base::Error> MicrophoneCapture::resume() {
  if (device_) return {};
  auto opened = talvo::audio::open_device(microphone_.device, {.rate = rate_, .into = samples_});
  // On failure `device_` stays empty, so the capture is still paused and its samples are kept.
  if (!opened) return std::unexpected(opened.error());
  device_.emplace(std::move(*opened));
  return {};
}

std::uint64_t MicrophoneCapture::captured() const { return samples_->captured.load(); }

std::vector<float> MicrophoneCapture::read(std::uint64_t from, std::uint64_t to) const {
  std::vector<float> out;
  auto samples = samples_->samples.lock();
  if (samples.poisoned()) return out;
  to = std::min<std::uint64_t>(to, samples->size());
  // Also keeps the unsigned `to - from` below from wrapping around.
  if (from >= to) return out;
  out.reserve(to - from);
  // -32768 becomes -1 and 32767 becomes about 0.99997, so 1 is not reached.
  for (std::uint64_t i = from; i < to; ++i) out.push_back(static_cast<float>((*samples)[i]) / 32768.0f);
  return out;
}

std::expected<std::uint64_t, base::Error> MicrophoneCapture::write(const std::filesystem::path& path, std::uint64_t n) {
  // Comes before the lock: the joined thread can't then be waiting for the buffer, and nothing is
  // added during the write.
  pause();
  auto samples = samples_->samples.lock();
  if (samples.poisoned()) return std::unexpected(talvo::audio::Recorder::stopped_error());
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, samples->size()));
  auto written = tooling::recorder::write_wav(path, std::span<const std::int16_t>(samples->data(), count), rate_);
  if (!written) return std::unexpected(written.error());
  return count;
}

}  // namespace kelp::recorder
