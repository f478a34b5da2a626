/*
 * Lists capture and playback devices, picks an input configuration and runs a capture thread on
 * ALSA's nonblocking PCM interface. An open stream keeps its device, buffer and stop flags in a
 * Capture that both the InputStream and its thread own, so either may outlive the other. The
 * thread reads without the lock, then takes it to check for a stop and to deliver, which is why
 * nothing can arrive after the stream's destructor returns. A thread found waiting in poll is
 * joined at once; one found elsewhere is handed to a process-wide list, which the next open joins
 * before it touches a device.
 */
#include "talvo_audio/capture/alsa_host.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "base/event_signal.h"

namespace talvo::audio::alsa {
namespace {

// Ties a sample format to ALSA's name for it and to its size in memory, which sizes the capture
// buffer. The 24-bit formats take 4 bytes a sample, not 3, because ALSA keeps them in a 32-bit
// container.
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

// Null means the format has no ALSA entry here. I64 and U64 are such cases: data_callback_for
// knows them, yet InputStream::open refuses them.
const FormatMap* map_of(SampleFormat format) {
  for (const FormatMap& m : kFormats) {
    if (m.format == format) return &m;
  }
  return nullptr;
}

base::Error alsa_error(const char* what, int code) { return base::Error(std::string(what) + ": " + snd_strerror(code)); }

// Takes ownership of a string that ALSA allocated with malloc and frees it after copying. The
// pointer must not be null, so callers test it first.
std::string text_of(char* hint) {
  std::string out = hint;
  std::free(hint);
  return out;
}

// Multi-line hint descriptions become one line.
std::string one_line(std::string text) {
  // The search resumes where the replacement was made; since ", " holds no newline, each pass
  // removes one and the loop ends. "A\nB" becomes "A, B".
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, ", ");
  return text;
}

void add_card_devices(std::vector<Device>& out) {
  // Minus one asks ALSA for the first card, and ALSA writes minus one back after the last, which
  // ends the loop. The device loop below works the same way.
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    snd_ctl_t* ctl = nullptr;
    const std::string ctl_name = "hw:" + std::to_string(card);
    // A card that cannot be opened or described is skipped, so one bad card does not hide the
    // others.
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
      // The same device number is queried once per direction; a negative result means it has no
      // such stream.
      const bool capture = snd_ctl_pcm_info(ctl, info) >= 0;
      snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
      const bool playback = snd_ctl_pcm_info(ctl, info) >= 0;
      Device device;
      device.name = "hw:CARD=" + card_id + ",DEV=" + std::to_string(dev);
      device.description = card_name + ", " + snd_pcm_info_get_name(info);
      // A device with both directions, or with neither, is Unknown. Only capture without playback
      // gives Input, and only playback without capture gives Output.
      device.direction = capture && !playback ? Direction::Input : !capture && playback ? Direction::Output
                                                                                         : Direction::Unknown;
      out.push_back(std::move(device));
    }
    snd_ctl_close(ctl);
  }
}

}  // namespace

// The hinted names come first and the cards' hardware devices after them. Nothing removes
// duplicates, so a name found both ways is listed twice. Only a failure to read the hints is an
// error; card failures merely shorten the list.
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
    // ALSA gives no IOID for a device that works both ways, so the direction then keeps its
    // default, Unknown.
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

// Opens the device just to learn whether it can be opened, then closes it. Nonblocking mode makes
// a busy device fail at once instead of waiting, and that also yields no device.
std::optional<Device> default_input_device() {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return std::nullopt;
  snd_pcm_close(pcm);
  return Device{"default", std::string("Default Audio Device"), Direction::Unknown};
}

// Closes the device when destroyed. A copy would close the same handle twice, so keep it in one
// place or behind a unique_ptr.
struct PcmHandle {
  snd_pcm_t* handle = nullptr;
  ~PcmHandle() {
    if (handle != nullptr) snd_pcm_close(handle);
  }
};

std::expected<StreamConfig, base::Error> default_input_config(const std::string& device) {
  PcmHandle pcm;
  if (const int code = snd_pcm_open(&pcm.handle, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); code < 0) {
    // Keeps the destructor from closing a handle that was never opened.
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
    // This only tests the format and does not narrow the parameter space. The first match wins, so
    // a device offering both F32 and I16 yields I16.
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
  // The wanted rate goes in and the accepted one comes back in the same variable: a device fixed
  // at 44100 Hz turns 48000 into 44100.
  unsigned rate = 48000;
  int dir = 0;
  if (const int code = snd_pcm_hw_params_set_rate_near(pcm.handle, params, &rate, &dir); code < 0) {
    return std::unexpected(alsa_error("reading the sample rate failed", code));
  }
  config.rate = rate;
  return config;
}

// What the capture thread works with, shared with its stream so that a
// stop need not wait for a read in progress.
struct Capture {
  std::unique_ptr<PcmHandle> pcm;
  StreamConfig config;
  DataCallback callback = nullptr;
  std::shared_ptr<Recorder> recorder;
  // One period of raw interleaved samples, overwritten by each read.
  std::vector<unsigned char> buffer;
  std::size_t period_frames = 0;
  std::vector<pollfd> fds;  // the device's, then the stop's
  base::EventSignal stop_signal{"could not make the capture's stop signal"};
  std::mutex lock;        // held while delivering and while stopping
  bool stopping = false;  // under `lock`
  bool parked = false;    // under `lock`: waiting for the device, not inside a read
  // Atomic because ended() reads it without taking the lock.
  std::atomic<bool> ended{false};
};

namespace {

// Capture threads stopped inside a read: each ends when its read returns and
// closes its device then. A new stream waits for them first, so that a
// device is never opened while an earlier stream still holds it.
struct ClosingThreads {
  std::mutex lock;
  std::vector<std::thread> threads;
  // A std::thread destroyed while still joinable terminates the program, so leftovers are joined
  // at exit.
  ~ClosingThreads() { join_all(); }
  void join_all() {
    std::vector<std::thread> taken;
    {
      // The lock covers only the swap. Joining can last as long as a blocked read, and another
      // stream's destructor must be able to add its thread meanwhile.
      std::lock_guard guard(lock);
      taken.swap(threads);
    }
    for (std::thread& t : taken) t.join();
  }
};

ClosingThreads& closing_threads() {
  static ClosingThreads closing;
  return closing;
}

// Call with the lock held and a positive frame count. The callback counts samples, not frames: 960
// stereo frames are passed as 1920.
void deliver(Capture& c, snd_pcm_sframes_t frames) {
  c.callback(*c.recorder, c.buffer.data(), static_cast<std::size_t>(frames) * c.config.channels, c.config.channels);
}

// Sleeps until the device has a period, the stop comes, or a period has passed.
void wait_for_device(Capture& c) {
  snd_pcm_t* h = c.pcm->handle;
  // The last entry belongs to the stop signal, so ALSA is given one fewer than the vector holds.
  const auto device_fds = static_cast<unsigned>(c.fds.size() - 1);
  if (snd_pcm_poll_descriptors(h, c.fds.data(), device_fds) < 0) return;
  c.fds.back() = pollfd{.fd = c.stop_signal.fd(), .events = POLLIN, .revents = 0};
  // The limit is 20 ms, the period time that open asks for. A timeout or an interrupted poll
  // simply returns, and the caller tries the read again.
  if (::poll(c.fds.data(), c.fds.size(), 20) <= 0) return;
  unsigned short revents = 0;
  // ALSA wants poll results handed back through this call, as a plugin may have its own
  // descriptors to service. The mask is not examined because the caller reads again whatever it
  // says.
  snd_pcm_poll_descriptors_revents(h, c.fds.data(), device_fds, &revents);
}

// At the stop, the frames the device holds: less than a period, all of them
// captured before the stop.
void deliver_held_frames(Capture& c) {
  snd_pcm_t* h = c.pcm->handle;
  const snd_pcm_sframes_t held = snd_pcm_avail(h);
  if (held <= 0) return;
  // Capped because the buffer has room for one period only. With 300 frames held and a period of
  // 960, 300 are read.
  const auto frames = std::min(static_cast<snd_pcm_uframes_t>(held), static_cast<snd_pcm_uframes_t>(c.period_frames));
  const snd_pcm_sframes_t got = snd_pcm_readi(h, c.buffer.data(), frames);
  if (got > 0) deliver(c, got);
}

// Loops until a stop or an error the device cannot recover from. The read runs unlocked so that a
// stop never waits for it; everything after it, except waiting and recovery, runs under the lock.
void run_capture(Capture& c) {
  snd_pcm_t* h = c.pcm->handle;
  while (true) {
    const snd_pcm_sframes_t got = snd_pcm_readi(h, c.buffer.data(), c.period_frames);
    std::unique_lock guard(c.lock);
    // Stopped during the read: its frames came after the stop.
    if (c.stopping) return;
    if (got == -EAGAIN) {
      // Set before the lock is released, so a destructor that sees it knows the thread is in the
      // wait, or about to enter it, and that the stop signal will end it.
      c.parked = true;
      guard.unlock();
      wait_for_device(c);
      guard.lock();
      c.parked = false;
      if (c.stopping) {
        deliver_held_frames(c);
        return;
      }
      continue;
    }
    if (got < 0) {
      const int code = static_cast<int>(got);
      // Recorded even when recovery then succeeds, so an overrun reaches the recorder although
      // capture goes on.
      c.recorder->record_failure(code == -EPIPE      ? std::string("buffer overrun")
                                 : code == -ENODEV   ? std::string("the device is no longer available")
                                 : code == -ESTRPIPE ? std::string("the stream was suspended")
                                                     : std::string("ALSA capture error: ") + snd_strerror(code));
      // Recovery can take time, for instance while a suspended device resumes, and must not hold
      // up a stop.
      guard.unlock();
      // snd_pcm_recover handles interruptions, overruns and suspends, and returns other errors
      // unchanged. So -ENODEV stays negative and ends the stream.
      if (snd_pcm_recover(h, code, 1) < 0) {  // the device is gone
        c.ended.store(true);
        return;
      }
      continue;
    }
    if (got > 0) deliver(c, got);
  }
}

}  // namespace

// Public so that make_unique can call it, but only the class itself can name Key, so streams are
// made through open.
InputStream::InputStream(Key, std::shared_ptr<Capture> capture) : capture_(std::move(capture)) {}

std::expected<std::unique_ptr<InputStream>, base::Error> InputStream::open(const std::string& device,
                                                                           const StreamConfig& config,
                                                                           DataCallback callback,
                                                                           std::shared_ptr<Recorder> recorder) {
  const FormatMap* format = map_of(config.format);
  if (format == nullptr || callback == nullptr) return std::unexpected(base::Error("the sample format cannot be captured"));
  // This can block until an earlier stream's last read returns.
  closing_threads().join_all();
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
  // Each step runs only if the one before succeeded, so the code reported is that of the first
  // failure. Format, channels and rate must match exactly, while buffer and period times may
  // settle on the nearest the device accepts.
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
  const int device_fds = snd_pcm_poll_descriptors_count(h);
  if (device_fds < 0) return std::unexpected(alsa_error("reading the capture stream's descriptors failed", device_fds));
  auto capture = std::make_shared<Capture>();
  capture->pcm = std::move(pcm);
  capture->config = config;
  capture->callback = callback;
  capture->recorder = std::move(recorder);
  // For 20 ms at 48 kHz in 16-bit stereo this is 960 * 2 * 2 = 3840 bytes.
  capture->buffer.resize(period * config.channels * format->bytes);
  capture->period_frames = static_cast<std::size_t>(period);
  capture->fds.resize(static_cast<std::size_t>(device_fds) + 1);
  return std::make_unique<InputStream>(Key(), std::move(capture));
}

void InputStream::start() {
  // A thread that has finished is still joinable until joined, so a second call does nothing, even
  // after ended() turns true.
  if (thread_.joinable()) return;
  // The thread's own shared_ptr keeps the Capture alive after the stream is destroyed.
  thread_ = std::thread([capture = capture_] { run_capture(*capture); });
}

bool InputStream::ended() const { return capture_->ended.load(); }

InputStream::~InputStream() {
  if (!thread_.joinable()) return;
  bool parked = false;
  {
    // The lock must be released before the join below, because the woken thread needs it to leave
    // its wait.
    std::lock_guard guard(capture_->lock);
    capture_->stopping = true;
    parked = capture_->parked;
  }
  // Signalled after the flag is set, so the woken thread finds stopping already true.
  capture_->stop_signal.signal();
  if (parked) {
    thread_.join();
    return;
  }
  std::lock_guard guard(closing_threads().lock);
  closing_threads().threads.push_back(std::move(thread_));
}

}  // namespace talvo::audio::alsa
