#pragma once
// Per-thread slots shared by every runtime of a UI thread: the media clock
// with its video players, the audio recorders, and the view context a commit
// publishes while the view runs. Each slot is borrowed only for one operation;
// a nested borrow, or a use after the thread destroyed its slots, stops the
// program.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelp::runtime {

// A media element that follows the frame clock on virtual time.
class VideoPlayer {
 public:
  virtual ~VideoPlayer() = default;
  virtual void tick(double clock) = 0;
};

class AudioRecorder {
 public:
  virtual ~AudioRecorder() = default;
  // Brings the elapsed time up to date while the old media time is in force.
  virtual void frame_start() = 0;
  virtual void tick(double clock) = 0;
};

namespace media_clock {
// The thread's media clock; absent before any runtime set it.
std::optional<double> now();
// The same, absent while the clock is borrowed (a player or recorder asked from
// inside a registry step) instead of stopping the program.
std::optional<double> peek();
void set(double seconds);
void add_player(std::weak_ptr<VideoPlayer> player);
// Seconds of `at` on the process's monotonic clock, counted from the first
// reading of any media object (0 for an instant before it): the time source of
// players and recorders outside virtual time.
double monotonic_seconds(std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
// Sets the clock to `now`, drops the players that are gone (order kept) and
// returns the live ones in list order.
std::vector<std::shared_ptr<VideoPlayer>> tick(double now);
}  // namespace media_clock

namespace recorders {
void add(std::weak_ptr<AudioRecorder> recorder);
// Drops the recorders that are gone (order kept) and returns the live ones.
std::vector<std::shared_ptr<AudioRecorder>> live();
// The live ones, without dropping the others.
std::vector<std::shared_ptr<AudioRecorder>> listed();
}  // namespace recorders

// Steps every video player and recorder of the thread to `clock`.
void tick_media(double clock);

// The per-thread view context: three setting bytes and the id of the runtime
// whose view is being built.
struct ViewSettings {
  std::array<std::uint8_t, 3> bytes{1, 0, 1};
  std::uint64_t runtime_id = 0;
  bool operator==(const ViewSettings&) const = default;
};

namespace view_context {
// Writes the new pair and returns the previous one, which the caller writes
// back when the build ends.
ViewSettings enter(ViewSettings settings);
ViewSettings current();
}  // namespace view_context

}  // namespace kelp::runtime
