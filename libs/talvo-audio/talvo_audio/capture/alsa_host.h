#pragma once
// The small audio layer over ALSA that capture and the device listing use:
// device enumeration (hints plus the cards' hardware devices), a device's
// default input configuration, and an input stream whose capture thread hands
// every buffer to a data callback and every stream error to the recorder.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "talvo_audio/capture/capture_callback.h"
#include "talvo_audio/capture/recorder.h"
#include "talvo_audio/capture/sample_format.h"

namespace talvo::audio::alsa {

inline constexpr const char* kHostName = "alsa";

enum class Direction { Input, Output, Unknown };

struct Device {
  std::string name;  // the ALSA device name, e.g. "default" or "hw:CARD=PCH,DEV=0"
  std::optional<std::string> description;
  Direction direction = Direction::Unknown;
};

std::expected<std::vector<Device>, base::Error> enumerate_devices();
// The host's default input device, when one can be opened for capture.
std::optional<Device> default_input_device();

struct StreamConfig {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  SampleFormat format = SampleFormat::I16;
};

// The configuration the device would capture with: its smallest channel count,
// 48 kHz or the nearest rate it accepts, and its most common native format.
std::expected<StreamConfig, base::Error> default_input_config(const std::string& device);

struct PcmHandle;
struct Capture;

class InputStream {
  struct Key {
    explicit Key() = default;
  };

 public:
  static std::expected<std::unique_ptr<InputStream>, base::Error> open(const std::string& device,
                                                                       const StreamConfig& config,
                                                                       DataCallback callback,
                                                                       std::shared_ptr<Recorder> recorder);
  InputStream(Key, std::shared_ptr<Capture> capture);
  // Stops capture without waiting for the next period: a thread waiting for
  // the device delivers what it holds and ends at once; one inside a read
  // that blocks (a device that paces by its reads) drops that read's frames,
  // which come after the stop, and closes the device when the read returns.
  // Nothing is delivered to the recorder once this returns.
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  void start();
  // The capture thread stopped because the device could not be recovered
  // from an error (it went away); nothing more will arrive.
  bool ended() const;

 private:
  std::shared_ptr<Capture> capture_;
  std::thread thread_;
};

}  // namespace talvo::audio::alsa
