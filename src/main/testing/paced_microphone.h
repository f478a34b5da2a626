#pragma once
// A microphone that delivers audio at its real pace, for tests that hold a
// shortcut for a given time: an ALSA "file" PCM over "null" whose input is a
// named pipe that this fixture fills with 48 kHz mono 16-bit samples, one
// 20 ms period at a time on the clock, with silence between what is played.
// The file plugin reports a whole period for every read, whatever the pipe
// held, so anything shorter than the capture's period would be recorded with
// a stale rest and faster than real time. The test ALSA PCMs that read plain
// files deliver faster than real time too.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvo::main::testing {

class PacedMicrophone {
 public:
  static constexpr std::uint32_t kRate = 48000;
  // The capture's period (20 ms); a write this small is atomic on a pipe.
  static constexpr std::size_t kPeriodFrames = kRate / 50;

  explicit PacedMicrophone(const std::filesystem::path& dir) : fifo_(dir / "mic.fifo"), config_(dir / "asoundrc") {
    ::mkfifo(fifo_.c_str(), 0600);
    // Read and write, so neither this open nor the capture's open waits for the other side.
    fd_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    std::ofstream(config_) << "</usr/share/alsa/alsa.conf>\n"
                           << "pcm.talvo_paced_mic {\n  type file\n  slave.pcm \"null\"\n  infile \"" << fifo_.string()
                           << "\"\n  file \"/dev/null\"\n  format \"raw\"\n}\n"
                           << "pcm.!default \"talvo_paced_mic\"\n";
    thread_ = std::thread([this] { feed(); });
  }
  ~PacedMicrophone() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  PacedMicrophone(const PacedMicrophone&) = delete;
  PacedMicrophone& operator=(const PacedMicrophone&) = delete;

  // The ALSA configuration whose default PCM is this microphone.
  const std::filesystem::path& config() const { return config_; }
  bool ready() const { return fd_ >= 0; }

  // Plays the samples next, at their real pace.
  void play(const std::vector<std::int16_t>& samples) {
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), samples.begin(), samples.end());
  }

 private:
  void feed() {
    constexpr std::size_t chunk = kPeriodFrames;
    auto due = std::chrono::steady_clock::now();
    std::vector<std::int16_t> frame(chunk);
    while (!stop_) {
      {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < chunk; ++i) {
          if (queue_.empty()) {
            frame[i] = 0;
          } else {
            frame[i] = queue_.front();
            queue_.pop_front();
          }
        }
      }
      // While nobody captures, at most two frames wait in the pipe, so a
      // capture that starts later does not get old audio at once.
      int waiting = 0;
      ::ioctl(fd_, FIONREAD, &waiting);
      if (waiting < static_cast<int>(2 * chunk * sizeof(std::int16_t))) {
        (void)!::write(fd_, frame.data(), frame.size() * sizeof(std::int16_t));
      }
      due += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(due);
    }
  }

  std::filesystem::path fifo_;
  std::filesystem::path config_;
  int fd_ = -1;
  std::mutex mutex_;
  std::deque<std::int16_t> queue_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace talvo::main::testing
