#include "talvo_audio/capture/alsa_host.h"

#include <alsa/asoundlib.h>

#include <array>
#include <cerrno>
#include <utility>

namespace talvo::audio::alsa {
namespace {

struct FormatMap {
  SampleFormat format;
  snd_pcm_format_t alsa;
  std::size_t bytes;
};

// In order of preference for the default configuration.
constexpr std::array<FormatMap, 13> kFormats{{
    {SampleFormat::I16, SND_PCM_FORMAT_S16_LE, 2},
    {SampleFormat::I32, SND_PCM_FORMAT_S32_LE, 4},
    {SampleFormat::F32, SND_PCM_FORMAT_FLOAT_LE, 4},
    {SampleFormat::I24, SND_PCM_FORMAT_S24_LE, 4},
    {SampleFormat::U8, SND_PCM_FORMAT_U8, 1},
    {SampleFormat::I8, SND_PCM_FORMAT_S8, 1},
    {SampleFormat::U16, SND_PCM_FORMAT_U16_LE, 2},
    {SampleFormat::U24, SND_PCM_FORMAT_U24_LE, 4},
    {SampleFormat::U32, SND_PCM_FORMAT_U32_LE, 4},
    {SampleFormat::F64, SND_PCM_FORMAT_FLOAT64_LE, 8},
    {SampleFormat::DsdU8, SND_PCM_FORMAT_DSD_U8, 1},
    {SampleFormat::DsdU16, SND_PCM_FORMAT_DSD_U16_LE, 2},
    {SampleFormat::DsdU32, SND_PCM_FORMAT_DSD_U32_LE, 4},
}};

const FormatMap* map_of(SampleFormat format) {
  for (const FormatMap& m : kFormats) {
    if (m.format == format) return &m;
  }
  return nullptr;
}

base::Error alsa_error(const char* what, int code) { return base::Error(std::string(what) + ": " + snd_strerror(code)); }

std::string text_of(char* hint) {
  std::string out = hint;
  std::free(hint);
  return out;
}

// Multi-line hint descriptions become one line.
std::string one_line(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, ", ");
  return text;
}

void add_card_devices(std::vector<Device>& out) {
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    snd_ctl_t* ctl = nullptr;
    const std::string ctl_name = "hw:" + std::to_string(card);
    if (snd_ctl_open(&ctl, ctl_name.c_str(), 0) < 0) continue;
    snd_ctl_card_info_t* card_info;
    snd_ctl_card_info_alloca(&card_info);
    if (snd_ctl_card_info(ctl, card_info) < 0) {
      snd_ctl_close(ctl);
      continue;
    }
    const std::string card_id = snd_ctl_card_info_get_id(card_info);
    const std::string card_name = snd_ctl_card_info_get_name(card_info);
    int dev = -1;
    while (snd_ctl_pcm_next_device(ctl, &dev) == 0 && dev >= 0) {
      snd_pcm_info_t* info;
      snd_pcm_info_alloca(&info);
      snd_pcm_info_set_device(info, static_cast<unsigned>(dev));
      snd_pcm_info_set_subdevice(info, 0);
      snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
      const bool capture = snd_ctl_pcm_info(ctl, info) >= 0;
      snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
      const bool playback = snd_ctl_pcm_info(ctl, info) >= 0;
      Device device;
      device.name = "hw:CARD=" + card_id + ",DEV=" + std::to_string(dev);
      device.description = card_name + ", " + snd_pcm_info_get_name(info);
      device.direction = capture && !playback ? Direction::Input : !capture && playback ? Direction::Output
                                                                                         : Direction::Unknown;
      out.push_back(std::move(device));
    }
    snd_ctl_close(ctl);
  }
}

}  // namespace

std::expected<std::vector<Device>, base::Error> enumerate_devices() {
  void** hints = nullptr;
  if (const int code = snd_device_name_hint(-1, "pcm", &hints); code < 0) {
    return std::unexpected(alsa_error("reading the ALSA device hints failed", code));
  }
  std::vector<Device> out;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    if (name == nullptr) continue;
    Device device;
    device.name = text_of(name);
    if (char* desc = snd_device_name_get_hint(*hint, "DESC")) device.description = one_line(text_of(desc));
    if (char* ioid = snd_device_name_get_hint(*hint, "IOID")) {
      const std::string direction = text_of(ioid);
      device.direction = direction == "Input" ? Direction::Input
                         : direction == "Output" ? Direction::Output
                                                 : Direction::Unknown;
    }
    out.push_back(std::move(device));
  }
  snd_device_name_free_hint(hints);
  add_card_devices(out);
  return out;
}

std::optional<Device> default_input_device() {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return std::nullopt;
  snd_pcm_close(pcm);
  return Device{"default", std::string("Default Audio Device"), Direction::Unknown};
}

struct PcmHandle {
  snd_pcm_t* handle = nullptr;
  ~PcmHandle() {
    if (handle != nullptr) snd_pcm_close(handle);
  }
};

std::expected<StreamConfig, base::Error> default_input_config(const std::string& device) {
  PcmHandle pcm;
  if (const int code = snd_pcm_open(&pcm.handle, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); code < 0) {
    pcm.handle = nullptr;
    return std::unexpected(alsa_error("opening the capture device failed", code));
  }
  snd_pcm_hw_params_t* params;
  snd_pcm_hw_params_alloca(&params);
  if (const int code = snd_pcm_hw_params_any(pcm.handle, params); code < 0) {
    return std::unexpected(alsa_error("reading the hardware parameters failed", code));
  }
  StreamConfig config;
  const FormatMap* chosen = nullptr;
  for (const FormatMap& m : kFormats) {
    if (snd_pcm_hw_params_test_format(pcm.handle, params, m.alsa) == 0) {
      chosen = &m;
      break;
    }
  }
  if (chosen == nullptr) return std::unexpected(base::Error("the device offers no known sample format"));
  config.format = chosen->format;
  unsigned channels = 0;
  if (const int code = snd_pcm_hw_params_get_channels_min(params, &channels); code < 0) {
    return std::unexpected(alsa_error("reading the channel count failed", code));
  }
  config.channels = static_cast<std::uint16_t>(std::min(channels, 65535u));
  unsigned rate = 48000;
  int dir = 0;
  if (const int code = snd_pcm_hw_params_set_rate_near(pcm.handle, params, &rate, &dir); code < 0) {
    return std::unexpected(alsa_error("reading the sample rate failed", code));
  }
  config.rate = rate;
  return config;
}

InputStream::InputStream(Key, std::unique_ptr<PcmHandle> pcm, StreamConfig config, DataCallback callback,
                         std::shared_ptr<Recorder> recorder, std::size_t period_frames)
    : pcm_(std::move(pcm)),
      config_(config),
      callback_(callback),
      recorder_(std::move(recorder)),
      buffer_(period_frames * config.channels * map_of(config.format)->bytes),
      period_frames_(period_frames) {}

std::expected<std::unique_ptr<InputStream>, base::Error> InputStream::open(const std::string& device,
                                                                           const StreamConfig& config,
                                                                           DataCallback callback,
                                                                           std::shared_ptr<Recorder> recorder) {
  const FormatMap* format = map_of(config.format);
  if (format == nullptr || callback == nullptr) return std::unexpected(base::Error("the sample format cannot be captured"));
  auto pcm = std::make_unique<PcmHandle>();
  if (const int code = snd_pcm_open(&pcm->handle, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); code < 0) {
    pcm->handle = nullptr;
    return std::unexpected(alsa_error("opening the capture device failed", code));
  }
  snd_pcm_hw_params_t* params;
  snd_pcm_hw_params_alloca(&params);
  snd_pcm_t* h = pcm->handle;
  unsigned buffer_time = 100000;
  unsigned period_time = 20000;
  int code = snd_pcm_hw_params_any(h, params);
  if (code >= 0) code = snd_pcm_hw_params_set_access(h, params, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (code >= 0) code = snd_pcm_hw_params_set_format(h, params, format->alsa);
  if (code >= 0) code = snd_pcm_hw_params_set_channels(h, params, config.channels);
  if (code >= 0) code = snd_pcm_hw_params_set_rate(h, params, config.rate, 0);
  if (code >= 0) code = snd_pcm_hw_params_set_buffer_time_near(h, params, &buffer_time, nullptr);
  if (code >= 0) code = snd_pcm_hw_params_set_period_time_near(h, params, &period_time, nullptr);
  if (code >= 0) code = snd_pcm_hw_params(h, params);
  if (code < 0) return std::unexpected(alsa_error("configuring the capture stream failed", code));
  snd_pcm_uframes_t period = 0;
  snd_pcm_hw_params_get_period_size(params, &period, nullptr);
  if (period == 0) period = 1024;
  return std::make_unique<InputStream>(Key(), std::move(pcm), config, callback, std::move(recorder),
                                       static_cast<std::size_t>(period));
}

void InputStream::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
}

InputStream::~InputStream() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void InputStream::run() {
  snd_pcm_t* h = pcm_->handle;
  while (!stop_.load()) {
    const snd_pcm_sframes_t got = snd_pcm_readi(h, buffer_.data(), period_frames_);
    if (got == -EAGAIN) {
      snd_pcm_wait(h, 20);
      continue;
    }
    if (got < 0) {
      const int code = static_cast<int>(got);
      recorder_->record_failure(code == -EPIPE      ? std::string("buffer overrun")
                                : code == -ENODEV   ? std::string("the device is no longer available")
                                : code == -ESTRPIPE ? std::string("the stream was suspended")
                                                    : std::string("ALSA capture error: ") + snd_strerror(code));
      if (snd_pcm_recover(h, code, 1) < 0) {  // the device is gone
        ended_.store(true);
        return;
      }
      continue;
    }
    if (got > 0) callback_(*recorder_, buffer_.data(), static_cast<std::size_t>(got) * config_.channels, config_.channels);
  }
}

}  // namespace talvo::audio::alsa
