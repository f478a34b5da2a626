#pragma once
// Audio recorders: shared objects that capture a signal into a WAV file and
// publish its level for a meter. A recorder on the thread's media time
// advances with the frames of runs at virtual time, meters its signal frame by
// frame, and may be given a recording time at which its microphone goes away:
// reaching it writes what was captured and ends the recording. Releasing a
// recorder that is still recording or paused writes its capture too.
//
// A recorder captures a synthetic signal, or a real microphone through Talvo's
// capture layer (`Microphone`): the device then runs on its capture thread while
// the recording time decides what is metered and written, at most what the
// device has delivered. A device that goes away while recording ends the
// recording at the next frame step, as the simulated one does, and the file
// holds what it delivered.
//
// The thread's list of recorders holds weak references; the frame driver steps
// them after the media players (`tick`).

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/poison_lock.h"
#include "kelp/recorder/microphone.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/media_clock.h"
#include "kelp/tooling/recorder/level_meter.h"
#include "kelp/tooling/recorder/signal.h"

namespace kelp::recorder {

using tooling::recorder::SignalSource;
using CaptureSource = std::variant<SignalSource, Microphone>;

inline constexpr const char* microphone_went_away = "the microphone went away";

struct RecorderStatus {
  enum class Kind : std::uint8_t { Idle, Recording, Paused, Stopped, Interrupted, Failed };
  Kind kind = Kind::Idle;
  std::string text;  // the reason of Interrupted, the error of Failed
  bool operator==(const RecorderStatus&) const = default;
};

// What a capture records and where it goes.
struct CaptureSpec {
  CaptureSource source = tooling::recorder::Tone{};
  std::uint32_t sample_rate = 48'000;  // a microphone must capture at this rate
  std::filesystem::path path;
  std::optional<double> disconnect_at;  // recording seconds at which the microphone goes away
};

struct Saved {
  std::filesystem::path path;
  double duration = 0;  // seconds
  bool operator==(const Saved&) const = default;
};

struct RecorderOptions {
  bool virtual_time = true;  // follows the thread's media time; clear: the monotonic clock
};

class Recorder final : public runtime::AudioRecorder {
 public:
  // A recorder listed with the calling thread's recorders.
  static std::shared_ptr<Recorder> create(RecorderOptions options = {});
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // ----- control -----
  // Starts a capture from recording time 0, replacing one that was not written.
  // A microphone that cannot be opened fails the recorder with the reason.
  void start(CaptureSpec capture);
  void pause();
  void resume();
  // Ends the capture and writes it; the file's outcome becomes the status.
  void stop();
  void set_listener(std::function<void()> listener);

  // ----- reading -----
  const std::shared_ptr<runtime::live::Live<float>>& level() const { return level_; }
  // The last RMS and peak levels, dB in [-160, 0].
  std::pair<float, float> levels() const;
  RecorderStatus status();
  std::optional<Saved> saved();
  double elapsed();
  std::uint64_t revision();
  // The samples the microphone has delivered so far; 0 for a synthetic source.
  std::uint64_t captured();

  // ----- frame steps -----
  // One frame step: brings the clock up to date, then writes the capture when
  // its disconnect time has come, else meters the samples since the last step.
  void update();
  // Before the media time restarts at 0: the clock keeps its elapsed time.
  void rebase_clock();

 private:
  struct Clock {
    bool anchored = false;
    double anchor = 0;  // seconds on the time source
    double base = 0;    // recording seconds at the anchor
  };
  struct Capture {
    CaptureSpec spec;
    tooling::recorder::LevelMeter meter;
    std::optional<MicrophoneCapture> microphone;  // present when `spec` names a microphone
  };
  struct State {
    Clock clock;
    double elapsed = 0;
    bool virtual_time = true;
    std::optional<Capture> capture;
    RecorderStatus status;
    std::optional<Saved> saved;
    std::uint64_t revision = 0;
  };
  struct Listener {
    std::shared_ptr<std::function<void()>> callback;
    std::uint64_t notified_revision = 0;
  };
  using StateGuard = base::PoisonLock<State>::Guard;

  explicit Recorder(RecorderOptions options);
  void tick(double clock) override { (void)clock; update(); }
  void frame_start() override { rebase_clock(); }

  StateGuard lock_state();
  static void advance_clock(State& s);
  static void set_status(State& s, RecorderStatus status);
  // Writes `capture` up to `seconds` of recording: the samples written.
  static std::expected<std::uint64_t, base::Error> write_capture(Capture& capture, double seconds);
  // The same, with the outcome as the status.
  static void write_out(State& s, Capture& capture, double seconds, RecorderStatus on_success);
  static void disconnect(State& s);
  // The capture's device went away: writes what it delivered.
  static void lose_microphone(State& s);
  // Meters up to recording sample `e`; the RMS and peak levels, dB.
  static std::pair<double, double> meter(Capture& c, double e);
  void publish_levels(double rms_db, double peak_db);
  void notify();

  base::PoisonLock<State> state_;
  std::mutex listener_mutex_;
  Listener listener_;
  std::shared_ptr<runtime::live::Live<float>> level_;
  std::atomic<std::uint64_t> levels_;  // two floats: RMS low, peak high
};

// One frame step of every recorder of the thread, in list order; called by the
// frame driver in frames on virtual time, after the players.
void tick();
// The media time is about to restart at 0: each recorder's clock keeps its
// elapsed time across the restart.
void rebase_clocks();

}  // namespace kelp::recorder
