/*
 * Plays a generated mono signal on an ALSA device and returns when it has been heard or the
 * caller's stop flag is set. `play_on_output` asks the device for a configuration, has the signal
 * made at that rate, installs the configuration and starts a `Feeder`. The feeder's thread writes
 * the periods while the calling thread watches the clock and the flag. The feeder is joined before
 * the device is drained, dropped or closed, so the two threads do not use the handle at the same
 * time.
 */
#include "talvo_audio/playback/output.h"

#include <alsa/asoundlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "talvo_audio/playback/sample_format.h"

namespace talvo::sounds {
namespace {

using Clock = std::chrono::steady_clock;

base::Error alsa_error(int code) { return base::Error(snd_strerror(code)); }

// Closes the device on every return path. In play_on_output the handle is declared before the
// feeder, so it is destroyed after the feeder's thread has ended.
struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
using HwParams = std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree>;

// The formats we play, in the order a device's default is chosen from.
constexpr std::array<std::pair<SampleFormat, snd_pcm_format_t>, 5> kPlayable = {{
    {SampleFormat::f32, SND_PCM_FORMAT_FLOAT},
    {SampleFormat::i16, SND_PCM_FORMAT_S16},
    {SampleFormat::i32, SND_PCM_FORMAT_S32},
    {SampleFormat::u16, SND_PCM_FORMAT_U16},
    {SampleFormat::f64, SND_PCM_FORMAT_FLOAT64},
}};

// The audio layer's name of a format we do not play.
std::string other_format_name(snd_pcm_format_t format) {
  switch (format) {
    case SND_PCM_FORMAT_S8: return "i8";
    case SND_PCM_FORMAT_U8: return "u8";
    // Byte order and packing do not matter for the name, so all four signed 24-bit layouts share
    // one.
    case SND_PCM_FORMAT_S24_LE: case SND_PCM_FORMAT_S24_BE:
    case SND_PCM_FORMAT_S24_3LE: case SND_PCM_FORMAT_S24_3BE: return "i24";
    case SND_PCM_FORMAT_U24_LE: case SND_PCM_FORMAT_U24_BE:
    case SND_PCM_FORMAT_U24_3LE: case SND_PCM_FORMAT_U24_3BE: return "u24";
    case SND_PCM_FORMAT_U32: return "u32";
    default: {
      const char* name = snd_pcm_format_name(format);
      // ALSA returns null for a value it does not know, and a std::string must not be built from
      // null.
      return name != nullptr ? name : "unknown";
    }
  }
}

// `alsa_format` is set even when `format` is empty, so that the error can name what the device
// wanted.
struct OutputConfig {
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  std::optional<SampleFormat> format;  // none: a format we do not play
  snd_pcm_format_t alsa_format = SND_PCM_FORMAT_UNKNOWN;
};

// The device's default configuration: 48 kHz stereo or the nearest it offers,
// in the first playable format it takes (else the first format it takes).
std::expected<OutputConfig, base::Error> default_config(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* raw = nullptr;
  if (int rc = snd_pcm_hw_params_malloc(&raw); rc < 0) return std::unexpected(alsa_error(rc));
  HwParams params(raw);
  // Starts with everything the device can do; each set call below narrows it. The rate comes last
  // and is therefore the nearest one possible with the chosen format and channel count.
  if (int rc = snd_pcm_hw_params_any(pcm, raw); rc < 0) return std::unexpected(alsa_error(rc));
  if (int rc = snd_pcm_hw_params_set_access(pcm, raw, SND_PCM_ACCESS_RW_INTERLEAVED); rc < 0) {
    return std::unexpected(alsa_error(rc));
  }
  OutputConfig config;
  for (auto [ours, alsa] : kPlayable) {
    // Testing does not narrow the parameters, so formats can be tried in turn. A device that takes
    // both f32 and i16 gets f32.
    if (snd_pcm_hw_params_test_format(pcm, raw, alsa) == 0) {
      config.format = ours;
      config.alsa_format = alsa;
      break;
    }
  }
  if (!config.format) {
    // SND_PCM_FORMAT_UNKNOWN is -1, so the search from 0 cannot pick it, and it still means
    // "nothing found" afterwards.
    for (int f = 0; f <= SND_PCM_FORMAT_LAST; ++f) {
      if (snd_pcm_hw_params_test_format(pcm, raw, static_cast<snd_pcm_format_t>(f)) == 0) {
        config.alsa_format = static_cast<snd_pcm_format_t>(f);
        break;
      }
    }
    if (config.alsa_format == SND_PCM_FORMAT_UNKNOWN) return std::unexpected(base::Error("the output offers no sample format"));
  } else if (int rc = snd_pcm_hw_params_set_format(pcm, raw, config.alsa_format); rc < 0) {
    return std::unexpected(alsa_error(rc));
  }
  unsigned int channels = 2;
  // The wish goes in and the nearest count comes out through the same variable, so a mono device
  // leaves 1 here.
  if (int rc = snd_pcm_hw_params_set_channels_near(pcm, raw, &channels); rc < 0) return std::unexpected(alsa_error(rc));
  unsigned int rate = 48000;
  if (int rc = snd_pcm_hw_params_set_rate_near(pcm, raw, &rate, nullptr); rc < 0) return std::unexpected(alsa_error(rc));
  config.rate = rate;
  config.channels = channels;
  return config;
}

// Installs the configuration, which default_config only explored, and returns the period in
// frames. It starts from fresh parameters and asks for the exact channels and rate, since the
// device itself offered them. After the first failure `rc` stays negative and skips the remaining
// steps, so one check at the end covers them all.
std::expected<snd_pcm_uframes_t, base::Error> open_stream(snd_pcm_t* pcm, const OutputConfig& config) {
  snd_pcm_hw_params_t* raw = nullptr;
  if (int rc = snd_pcm_hw_params_malloc(&raw); rc < 0) return std::unexpected(alsa_error(rc));
  HwParams params(raw);
  int rc = snd_pcm_hw_params_any(pcm, raw);
  if (rc >= 0) rc = snd_pcm_hw_params_set_access(pcm, raw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (rc >= 0) rc = snd_pcm_hw_params_set_format(pcm, raw, config.alsa_format);
  if (rc >= 0) rc = snd_pcm_hw_params_set_channels(pcm, raw, config.channels);
  if (rc >= 0) rc = snd_pcm_hw_params_set_rate(pcm, raw, config.rate, 0);
  // Periods of about 20 ms keep a stop within one check of the waiting loop; some
  // devices (the null device among them) would otherwise default to one frame.
  unsigned int period_time = 20000, buffer_time = 80000;
  // The times are in microseconds. At 48 kHz, 20000 is 960 frames, and the buffer holds about four
  // such periods.
  if (rc >= 0) rc = snd_pcm_hw_params_set_period_time_near(pcm, raw, &period_time, nullptr);
  if (rc >= 0) rc = snd_pcm_hw_params_set_buffer_time_near(pcm, raw, &buffer_time, nullptr);
  if (rc >= 0) rc = snd_pcm_hw_params(pcm, raw);
  snd_pcm_uframes_t period = 0;
  if (rc >= 0) rc = snd_pcm_hw_params_get_period_size(raw, &period, nullptr);
  if (rc < 0) return std::unexpected(alsa_error(rc));
  // A period of 0 would leave the feeder with an empty buffer, hence the fallback.
  return period > 0 ? period : 1024;
}

// Feeds the device from its own thread, as the device asks for periods, until
// the signal and one period of silence after it are written or it is told to stop.
class Feeder {
 public:
  // `cursor_` is built from the member `signal_`, not from the parameter, which has been moved
  // from by then; so `signal_` must stay declared before `cursor_`. The thread starts in the body,
  // once all members it uses are ready.
  Feeder(snd_pcm_t* pcm, const OutputConfig& config, snd_pcm_uframes_t period, std::vector<float> signal)
      : pcm_(pcm), config_(config), period_(period), signal_(std::move(signal)), cursor_(signal_) {
    thread_ = std::thread([this] { run(); });
  }
  // Destroying a std::thread that is still joinable would end the program. This waits but does not
  // ask the thread to stop; stop() does that.
  ~Feeder() { join(); }
  void stop() { stopping_.store(true); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    // One frame covers all channels: 16-bit stereo takes 2 * 2 = 4 bytes, so 960 frames need 3840.
    // The format must be set, which play_on_output checks first.
    const std::size_t frame = sample_bytes(*config_.format) * config_.channels;
    std::vector<std::byte> buffer(period_ * frame);
    bool trailer_written = false;
    while (!stopping_.load() && !trailer_written) {
      // Read before the buffer is filled, so the flag marks a period that begins after the
      // signal's end. A signal of 1500 samples with periods of 960 takes two periods, and the
      // third is the silent trailer.
      trailer_written = cursor_.exhausted();
      cue_output_callback(*config_.format, config_.channels, cursor_, buffer);
      const std::byte* data = buffer.data();
      snd_pcm_uframes_t left = period_;
      // ALSA may accept fewer frames than offered, so the rest is offered again. The stop flag is
      // tested here too, to end within a period.
      while (left > 0 && !stopping_.load()) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, left);
        // Recovers from an underrun, a suspend or an interrupted call and then returns 0, so
        // nothing is counted as written and the same frames are tried again.
        if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
        if (n < 0) {
          std::fprintf(stderr, "Sound output failed: %s\n", snd_strerror(static_cast<int>(n)));
          return;
        }
        data += static_cast<std::size_t>(n) * frame;
        left -= static_cast<snd_pcm_uframes_t>(n);
      }
    }
  }

  snd_pcm_t* pcm_;
  OutputConfig config_;
  snd_pcm_uframes_t period_;
  std::vector<float> signal_;
  SignalCursor cursor_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

// ALSA writes its own diagnostics to standard error; our failures are reported
// as one line by the caller, so the library's lines are discarded.
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

std::expected<void, base::Error> play_on_default_output(const SignalMaker& make_signal, const std::atomic<bool>* stop) {
  return play_on_output("default", make_signal, stop);
}

std::expected<void, base::Error> play_on_output(const std::string& device, const SignalMaker& make_signal,
                                                const std::atomic<bool>* stop) {
  static std::once_flag quiet;
  // The handler applies to the whole process, so it is set once, and before the open call, whose
  // messages it must also catch.
  std::call_once(quiet, [] { snd_lib_error_set_handler(&silent_alsa_errors); });
  snd_pcm_t* raw = nullptr;
  // Mode 0 opens the device in blocking mode, so the feeder's writes wait for room instead of
  // failing.
  if (snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    return std::unexpected(base::Error("No speaker or headphones were found"));
  }
  Pcm pcm(raw);
  auto config = default_config(raw);
  if (!config) return std::unexpected(config.error().context("Could not read the output configuration"));
  // The rate is a divisor below, so zero must be ruled out first.
  if (config->rate == 0 || config->channels == 0) {
    return std::unexpected(base::Error("The output reported an invalid audio configuration"));
  }
  std::vector<float> signal = make_signal(config->rate);
  // Taken before the signal is moved into the feeder. There is one value per frame whatever the
  // channel count: 24000 values at 48000 Hz last 0.5 s.
  const auto duration = std::chrono::duration<double>(static_cast<double>(signal.size()) / config->rate);
  if (!config->format) {
    return std::unexpected(base::Error("The output uses unsupported " + other_format_name(config->alsa_format) + " audio"));
  }
  auto period = open_stream(raw, *config);
  if (!period) return std::unexpected(period.error().context("Could not open the output"));

  const auto started = Clock::now();
  Feeder feeder(raw, *config, *period, std::move(signal));
  // The extra 150 ms allow for the device's start and its buffer; a signal of 0.5 s is waited for
  // 0.65 s.
  const auto until = started + std::chrono::duration_cast<Clock::duration>(duration) + std::chrono::milliseconds(150);
  bool stopped = false;
  while (Clock::now() < until) {
    if (stop != nullptr && stop->load()) {
      stopped = true;
      break;
    }
    // Sleeps at most 20 ms at a time, so a stop request is noticed soon. If the deadline has just
    // passed, the duration is not positive and the call returns at once.
    std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
  }
  // The feeder writes a period at a time, so it sees the stop within one period.
  feeder.stop();
  // Must come before the drop or drain below, or the feeder could still be writing to the device.
  feeder.join();
  if (stopped) {
    // Throws away what is still buffered, so a stopped sound ends at once; the drain in the other
    // branch lets the buffered rest play out.
    snd_pcm_drop(raw);
  } else {
    snd_pcm_drain(raw);
  }
  return {};
}

}  // namespace talvo::sounds
