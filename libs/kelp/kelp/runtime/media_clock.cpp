#include "kelp/runtime/media_clock.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "kelp/recorder/recorder.h"
#include "kelp/video/player.h"

namespace kelp::runtime {

namespace {

enum class SlotState : std::uint8_t { alive, destroyed };

// A per-thread record borrowed for one operation at a time.
template <class T>
class ThreadSlot {
 public:
  ~ThreadSlot() { state_ = SlotState::destroyed; }
  bool available() const { return state_ == SlotState::alive && !borrowed_; }
  class Borrow {
   public:
    explicit Borrow(ThreadSlot& s) : slot_(s) {
      if (slot_.state_ == SlotState::destroyed)
        base::fatal("cannot access a Thread Local Storage value during or after destruction");
      if (slot_.borrowed_) base::fatal("already borrowed");
      slot_.borrowed_ = true;
    }
    ~Borrow() { slot_.borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    T& operator*() { return slot_.value_; }
    T* operator->() { return &slot_.value_; }

   private:
    ThreadSlot& slot_;
  };

 private:
  T value_{};
  bool borrowed_ = false;
  SlotState state_ = SlotState::alive;
};

struct MediaSlot {
  std::optional<double> clock;
  std::vector<std::weak_ptr<VideoPlayer>> players;
};

ThreadSlot<MediaSlot>& media_slot() {
  thread_local ThreadSlot<MediaSlot> slot;
  return slot;
}

ThreadSlot<std::vector<std::weak_ptr<AudioRecorder>>>& recorder_slot() {
  thread_local ThreadSlot<std::vector<std::weak_ptr<AudioRecorder>>> slot;
  return slot;
}

ThreadSlot<ViewSettings>& view_slot() {
  thread_local ThreadSlot<ViewSettings> slot;
  return slot;
}

// Drops the dead entries, keeping the order, and returns the live ones.
template <class T>
std::vector<std::shared_ptr<T>> live_of(std::vector<std::weak_ptr<T>>& list) {
  std::vector<std::shared_ptr<T>> alive;
  if (list.empty()) return alive;
  alive.reserve(list.size());
  std::erase_if(list, [&](const std::weak_ptr<T>& w) {
    std::shared_ptr<T> p = w.lock();
    if (!p) return true;
    alive.push_back(std::move(p));
    return false;
  });
  return alive;
}

}  // namespace

namespace media_clock {

std::optional<double> now() {
  ThreadSlot<MediaSlot>::Borrow s(media_slot());
  return s->clock;
}

std::optional<double> peek() {
  if (!media_slot().available()) return std::nullopt;
  return now();
}

void set(double seconds) {
  ThreadSlot<MediaSlot>::Borrow s(media_slot());
  s->clock = seconds;
}

void add_player(std::weak_ptr<VideoPlayer> player) {
  ThreadSlot<MediaSlot>::Borrow s(media_slot());
  s->players.push_back(std::move(player));
}

double monotonic_seconds(std::chrono::steady_clock::time_point at) {
  static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  return std::max(std::chrono::duration<double>(at - origin).count(), 0.0);
}

std::vector<std::shared_ptr<VideoPlayer>> tick(double now) {
  ThreadSlot<MediaSlot>::Borrow s(media_slot());
  s->clock = now;
  return live_of(s->players);
}

}  // namespace media_clock

namespace recorders {

void add(std::weak_ptr<AudioRecorder> recorder) {
  ThreadSlot<std::vector<std::weak_ptr<AudioRecorder>>>::Borrow s(recorder_slot());
  s->push_back(std::move(recorder));
}

std::vector<std::shared_ptr<AudioRecorder>> live() {
  ThreadSlot<std::vector<std::weak_ptr<AudioRecorder>>>::Borrow s(recorder_slot());
  return live_of(*s);
}

std::vector<std::shared_ptr<AudioRecorder>> listed() {
  ThreadSlot<std::vector<std::weak_ptr<AudioRecorder>>>::Borrow s(recorder_slot());
  std::vector<std::shared_ptr<AudioRecorder>> alive;
  for (const std::weak_ptr<AudioRecorder>& w : *s) {
    if (std::shared_ptr<AudioRecorder> r = w.lock()) alive.push_back(std::move(r));
  }
  return alive;
}

}  // namespace recorders

void tick_media(double clock) {
  // The slots are released before any player or recorder runs.
  kelp::video::tick_players(clock);
  kelp::recorder::tick();
}

namespace view_context {

ViewSettings enter(ViewSettings settings) {
  ThreadSlot<ViewSettings>::Borrow s(view_slot());
  return std::exchange(*s, settings);
}

ViewSettings current() {
  ThreadSlot<ViewSettings>::Borrow s(view_slot());
  return *s;
}

}  // namespace view_context

}  // namespace kelp::runtime
