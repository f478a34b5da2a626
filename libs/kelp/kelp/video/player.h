#pragma once
// Media players: shared objects that play one video or audio file. A video
// element shows a native surface holding the player attached to it; painting
// the element lets the player choose the frame the surface shows. Players on
// the thread's media time advance, loop and end with the frames of runs at
// virtual time; painted at a real instant, a video follows the monotonic clock.
//
// Locks: `platform` (the decoder) before `state`; a frame pushed to a surface
// takes the surface's lock inside the player's. Listeners and wake-ups run
// outside every player lock.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/poison_lock.h"
#include "kelp/draw/native_surface.h"
#include "kelp/runtime/live/wake_handle.h"
#include "kelp/runtime/media_clock.h"
#include "kelp/video/decoder.h"
#include "kelp/video/sound.h"

namespace kelp::video {

inline constexpr const char* audio_unsupported = "audio playback isn't supported on this platform yet";
inline constexpr const char* video_unsupported = "video playback isn't supported on this platform yet";

struct Timeline {
  double length = 0;          // seconds
  double frame_interval = 0;  // seconds per frame
};

// The paint pass's reading of the frame's clock: seconds of virtual time, or an instant.
using FrameClock = std::variant<double, std::chrono::steady_clock::time_point>;

enum class MediaStateKind : std::uint8_t { Loading, Ready, Playing, Ended, Failed };
struct MediaState {
  MediaStateKind kind = MediaStateKind::Loading;
  std::string message;  // Failed only
  bool operator==(const MediaState&) const = default;
};

// A plain copy of what a player shows to tooling.
struct MediaSnapshot {
  std::optional<double> duration;
  MediaState state;
  double time = 0;
  std::optional<std::array<std::uint32_t, 2>> size;
  float rate = 1;
  bool audio = false;
  bool looping = false;
  bool muted = false;
  bool operator==(const MediaSnapshot&) const = default;
};

struct PlayerOptions {
  std::filesystem::path source;  // empty: a player whose timeline its owner sets
  bool audio = false;
  std::string sound_output = "default";  // the ALSA output an audio player with a source plays on
};

struct PaintAnswer {
  std::uint64_t revision = 0;
  bool keep_animating = false;
  // While playing: the seconds until the next picture is due.
  std::optional<double> next_picture_in;
};

class Player;
// The paint step of a video element showing `surface`: registers the window,
// advances the player to the frame's clock, asks for the frame to show and
// answers the player's revision and whether it wants further frames.
PaintAnswer paint_video(Player& player, draw::NativeSurface& surface, FrameClock clock,
                        const std::shared_ptr<runtime::live::WakeHandle>& wake);

class Player final : public runtime::VideoPlayer, public std::enable_shared_from_this<Player> {
 public:
  // A player listed with the calling thread's players; nothing is decoded yet.
  static std::shared_ptr<Player> create(PlayerOptions options);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // ----- control -----
  // Opens the file and learns the timeline; a failure becomes the player's error.
  void load();
  // Makes `surface` show this player's frames.
  void attach(draw::NativeSurface& surface);
  void play();
  void pause();
  void seek(double seconds);
  void set_rate(float rate);
  void set_looping(bool on);
  void set_muted(bool on);
  // Learning the timeline without a file.
  void set_timeline(Timeline timeline, std::optional<double> duration);
  void set_listener(std::function<void()> listener);

  // ----- reading -----
  bool audio() const { return audio_; }
  MediaSnapshot snapshot();
  std::uint64_t revision();
  std::uint64_t frame_requests();
  std::size_t window_count();
  std::uint64_t last_revision() const { return last_revision_.load(std::memory_order_acquire); }

  // ----- frame steps -----
  // Advances an audio player to the thread's media time.
  void advance();
  // Asks the platform to play: opens the file when the timeline is unknown.
  void request_playback();
  void notify();

 private:
  friend PaintAnswer paint_video(Player& player, draw::NativeSurface& surface, FrameClock clock,
                                 const std::shared_ptr<runtime::live::WakeHandle>& wake);

  struct Clock {
    bool anchored = false;
    double anchor = 0;  // media seconds at which the position was `base`
    double base = 0;
  };
  struct State {
    std::optional<double> pending_seek;
    std::optional<double> duration;
    Clock clock;
    std::optional<std::uint64_t> requested_frame;
    std::optional<std::string> error;
    std::optional<Timeline> timeline;
    double position = 0;
    std::uint64_t revision = 0;
    std::uint64_t frame_requests = 0;
    std::optional<std::array<std::uint32_t, 2>> size;
    float rate = 1;
    bool playing = false, looping = false, muted = false, ended = false, placeholder_shown = false;
  };
  struct SoundStart {
    double from = 0;  // seconds
    float rate = 1;
    bool looping = false;
  };
  struct Platform {
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Sound> sound;  // an audio player's, once it first played
  };
  using StateGuard = base::PoisonLock<State>::Guard;
  using PlatformGuard = base::PoisonLock<Platform>::Guard;

  explicit Player(PlayerOptions options);
  void tick(double clock) override { (void)clock; advance(); }

  StateGuard lock_state();
  PlatformGuard lock_platform();
  static void advance_position(State& s, double now);
  static void fail(State& s, std::string message);
  // Opens the decoder under the platform lock when nothing is known yet.
  void load_locked(Platform& p);
  // Decodes frame `index` for `surface`; a failure becomes the error.
  void request_frame(Platform& p, draw::NativeSurface& surface, std::uint64_t index);
  void register_window(const std::shared_ptr<runtime::live::WakeHandle>& wake);
  // After a change made from outside a frame: the windows that painted the
  // player draw again.
  void wake_windows();
  // In a windowed run an audio player's own clock is its sound: the position
  // follows what has played, and a sound that ran out ends the player.
  void follow_sound();
  // An audio player with a source sounds while it plays unmuted: after each
  // change of control its sound starts again from the position, or stops.
  void update_sound();
  // Runs `change` under the state lock; listeners and windows hear of it.
  void change(const std::function<void(State&)>& change);

  const bool audio_;
  const std::filesystem::path source_;
  const std::string sound_output_;
  base::PoisonLock<Platform> platform_;
  base::PoisonLock<State> state_;
  std::mutex windows_mutex_;
  std::vector<std::weak_ptr<runtime::live::WakeHandle>> windows_;
  std::mutex listener_mutex_;
  std::shared_ptr<std::function<void()>> listener_;
  std::uint64_t notified_revision_ = 0;
  std::atomic<std::uint64_t> last_revision_{0};
};

// The picture shown at `position`: a position within a millionth of a frame of the
// next boundary counts as the next picture; held to the timeline's pictures.
std::uint64_t frame_index(double position, const Timeline& timeline);

// One registry step: sets the thread's media time to `time`, drops the players
// that are gone and advances the others in list order.
void tick_players(double time);

// Folds the attached player's revision into an element's paint cache key, so a
// cached layer of a video element is redrawn after every revision.
std::uint64_t cache_key(std::uint64_t key, const draw::NativeSurface& surface);

}  // namespace kelp::video
