/*
 * Keeps a player's state and moves its position with time. A video steps when painted: paint_video
 * loads the file, advances the position by the frame's clock and pushes a picture when the index
 * changes. Audio follows its Sound in windowed runs and the media clock in advance() otherwise.
 * Controls go through change(), which edits the state, restarts or stops the sound, then tells the
 * listener and windows. The platform lock (decoder, sound) is taken before the state lock, and
 * notify() runs with neither held; another order can deadlock.
 */
#include "kelp/video/player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "base/fatal.h"
#include "base/saturating.h"
#include "kelp/runtime/windowed_run_flag.h"

namespace kelp::video {

namespace {

[[noreturn]] void poisoned() { base::fatal("called `Result::unwrap()` on an `Err` value: PoisonError { .. }"); }

// The grey frame a failed video shows.
draw::VideoFrame placeholder_frame() {
  draw::VideoFrame f;
  f.width = 32;
  f.height = 18;
  f.format = draw::FrameFormat::Bgra;
  f.plane0.resize(32 * 18 * 4);
  for (std::size_t i = 0; i < f.plane0.size(); i += 4) {
    f.plane0[i] = f.plane0[i + 1] = f.plane0[i + 2] = 70;
    f.plane0[i + 3] = 255;
  }
  return f;
}

// Both kinds of clock become plain seconds here, so advance_position has one unit to work with.
double seconds_of(const FrameClock& clock) {
  if (const double* t = std::get_if<double>(&clock)) return *t;
  return runtime::media_clock::monotonic_seconds(std::get<std::chrono::steady_clock::time_point>(clock));
}

// The seconds until the picture after `index` is due, at `rate`; none when the
// position does not move forwards.
std::optional<double> next_picture_in(double position, std::uint64_t index, const Timeline& t, float rate) {
  // Written as negated comparisons so that NaN gives none as well.
  if (!(rate > 0.0f) || !(t.frame_interval > 0.0)) return std::nullopt;
  // At position 0.3 in picture 0, with an interval of 0.5 and rate 2, the next is due in (0.5 -
  // 0.3) / 2 = 0.1 seconds. A picture due now or overdue still waits a millisecond.
  const double wait = (static_cast<double>(index + 1) * t.frame_interval - position) / rate;
  if (!std::isfinite(wait)) return std::nullopt;
  return std::max(wait, 0.001);
}


}  // namespace

// attach() uses shared_from_this, which needs the player to be owned by a shared_ptr, as it is
// from here on.
std::shared_ptr<Player> Player::create(PlayerOptions options) {
  std::shared_ptr<Player> p(new Player(std::move(options)));
  runtime::media_clock::add_player(p);
  return p;
}

Player::Player(PlayerOptions options)
    : audio_(options.audio), source_(std::move(options.source)), sound_output_(std::move(options.sound_output)) {}

// The sound's thread reports into the state, so it ends before the state goes.
Player::~Player() { platform_.lock()->sound.reset(); }

// A lock marked broken by an earlier holder's failure stops the program.
Player::StateGuard Player::lock_state() {
  if (state_.poisoned()) poisoned();
  return state_.lock();
}

Player::PlatformGuard Player::lock_platform() {
  if (platform_.poisoned()) poisoned();
  return platform_.lock();
}

// The caller holds the state lock. The timeline is left in place, so a failed player can still
// tell its duration.
void Player::fail(State& s, std::string message) {
  if (s.error) return;  // the first failure wins
  s.error = std::move(message);
  s.playing = false;
  ++s.revision;
}

// Moves the position to `now`; the caller holds the state lock and has checked that there is a
// timeline. A pending seek is applied first, even when paused, and is capped at the length: 12 in
// a 10 second file gives 10.
void Player::advance_position(State& s, double now) {
  if (const std::optional<double> seek = std::exchange(s.pending_seek, std::nullopt)) {
    const double length = s.timeline ? s.timeline->length : NAN;
    s.position = std::isnan(length) ? *seek : std::min(*seek, length);
    s.clock.anchored = false;
  }
  if (!s.playing) return;
  // The first step after a start, or one whose clock ran backwards, just sets the anchor and moves
  // nothing.
  if (!s.clock.anchored || now < s.clock.anchor) s.clock = {.anchored = true, .anchor = now, .base = s.position};
  const double length = s.timeline ? s.timeline->length : NAN;
  // Computed from the anchor, not by adding steps, so rounding doesn't pile up: base 1, rate 2 and
  // an anchor at 5 give 4 when `now` is 6.5.
  const double p = static_cast<double>(s.rate) * std::max(0.0, now - s.clock.anchor) + s.clock.base;
  if (p < length) {
    s.position = p;
  } else if (length > 0 && s.looping) {
    // 7.5 in a loop of 3 seconds shows 1.5. The anchor stays, so the next step continues from the
    // same start.
    s.position = std::fmod(p, length);
  } else {
    s.position = length;
    s.playing = false;
    s.ended = true;
    s.clock.anchored = false;
    ++s.revision;
  }
}

// ----- frame steps -----

void Player::advance() {
  if (!audio_ || runtime::windowed_run_flag()) return;
  const std::optional<double> now = runtime::media_clock::peek();
  if (!now) return;
  // The guard is a temporary that ends with the condition, so the lock is free again when
  // request_playback takes it.
  if (lock_state()->playing) request_playback();
  {
    StateGuard s = lock_state();
    if (s->timeline) advance_position(*s, *now);
  }
  notify();
}

// The caller holds the platform lock, which keeps two loads from running at once. An existing
// timeline or error ends the call, so a file is opened at most once, and a failed open isn't
// repeated.
void Player::load_locked(Platform& p) {
  {
    StateGuard s = lock_state();
    if (s->timeline || s->error) return;
  }
  if (source_.empty()) {
    fail(*lock_state(), audio_ ? audio_unsupported : video_unsupported);
    return;
  }
  // Opened without the state lock, so that reading the state needn't wait for the file.
  auto opened = Decoder::open(source_, audio_);
  StateGuard s = lock_state();
  if (!opened) {
    fail(*s, opened.error().message());
    return;
  }
  p.decoder = std::move(*opened);
  const MediaFacts& f = p.decoder->facts();
  s->timeline = Timeline{.length = f.length, .frame_interval = f.frame_interval};
  s->duration = f.duration;
  s->size = f.size;
  ++s->revision;
}

void Player::request_playback() {
  {
    PlatformGuard p = lock_platform();
    load_locked(*p);
  }
  notify();
}

void Player::request_frame(Platform& p, draw::NativeSurface& surface, std::uint64_t index) {
  {
    StateGuard s = lock_state();
    // Recorded before decoding, so that later paints of the same picture don't ask for it again.
    s->requested_frame = index;
    ++s->frame_requests;
    if (!p.decoder) {
      fail(*s, video_unsupported);
      return;
    }
  }
  auto frame = p.decoder->frame(index);
  StateGuard s = lock_state();
  if (!frame) {
    fail(*s, frame.error().message());
    return;
  }
  // Pictures are numbered from 1, which leaves 0 to the placeholder.
  if (auto pushed = surface.push_frame(std::move(*frame), index + 1); !pushed) fail(*s, pushed.error());
}

// Windows are held weakly and dropped once expired. One that registers with every paint is listed
// once, and a null handle just cleans up the list.
void Player::register_window(const std::shared_ptr<runtime::live::WakeHandle>& wake) {
  const std::lock_guard lock(windows_mutex_);
  std::erase_if(windows_, [](const std::weak_ptr<runtime::live::WakeHandle>& w) { return w.expired(); });
  if (!wake) return;
  for (const std::weak_ptr<runtime::live::WakeHandle>& w : windows_) {
    if (w.lock() == wake) return;
  }
  windows_.push_back(wake);
}

// Steps the player for one painted frame and tells whether to go on painting. Audio has no picture
// to push: it is loaded in virtual time and doesn't keep the frame animating.
PaintAnswer paint_video(Player& player, draw::NativeSurface& surface, FrameClock clock,
                        const std::shared_ptr<runtime::live::WakeHandle>& wake) {
  player.register_window(wake);
  if (player.audio_) {
    if (std::holds_alternative<double>(clock)) player.request_playback();
    return {.revision = player.revision(), .keep_animating = false};
  }
  bool frame_wanted = false;
  std::optional<double> next_in;
  {
    Player::PlatformGuard p = player.lock_platform();
    player.load_locked(*p);
    std::optional<std::uint64_t> index;
    {
      Player::StateGuard s = player.lock_state();
      if (s->timeline && !s->error) {
        Player::advance_position(*s, seconds_of(clock));
        const std::uint64_t shown = frame_index(s->position, *s->timeline);
        if (s->playing) next_in = next_picture_in(s->position, shown, *s->timeline, s->rate);
        // With an interval of 0.5, paints at positions 0.6 and 0.8 both show picture 1 and request
        // it once.
        if (s->requested_frame != shown) index = shown;
      }
    }
    if (index) player.request_frame(*p, surface, *index);
    // Read again because request_frame may have failed and stopped the player.
    frame_wanted = player.lock_state()->playing;
  }
  PaintAnswer answer;
  {
    Player::StateGuard s = player.lock_state();
    // The flag makes the placeholder a one-time push, however often the failed player is painted.
    if (s->error && !s->placeholder_shown) {
      s->placeholder_shown = true;
      (void)surface.push_frame(placeholder_frame(), 0);
    }
    const bool wanted = frame_wanted && !s->error;
    answer = {.revision = s->revision, .keep_animating = wanted, .next_picture_in = wanted ? next_in : std::nullopt};
  }
  player.notify();
  return answer;
}

// Calls the listener if the revision differs from the one last reported; several changes in
// between make one call. The listener runs after its mutex is released, so it may call the player,
// and the shared copy keeps it alive if it replaces itself.
void Player::notify() {
  const std::uint64_t revision = lock_state()->revision;
  std::shared_ptr<std::function<void()>> callback;
  {
    const std::lock_guard lock(listener_mutex_);
    if (listener_ && notified_revision_ != revision) {
      notified_revision_ = revision;
      callback = listener_;
    }
  }
  if (callback && *callback) (*callback)();
  last_revision_.exchange(revision, std::memory_order_acq_rel);
}

// ----- control -----

void Player::change(const std::function<void(State&)>& change) {
  // Takes over the position the sound has reached first; otherwise a pause would keep an older
  // one.
  follow_sound();
  {
    StateGuard s = lock_state();
    change(*s);
    ++s->revision;
  }
  // The state lock must be released by now, as update_sound takes the platform lock before it.
  update_sound();
  notify();
  wake_windows();
}

void Player::follow_sound() {
  if (!audio_ || !runtime::windowed_run_flag()) return;
  PlatformGuard p = lock_platform();
  const std::optional<Sound::Reached> reached = p->sound ? p->sound->reached() : std::nullopt;
  if (!reached) return;
  StateGuard s = lock_state();
  // A player that isn't playing keeps its own position, whatever the sound last reported.
  if (!s->playing) return;
  s->pending_seek.reset();  // the sound started from it
  s->position = reached->position;
  if (reached->ended) {
    s->playing = false;
    s->ended = true;
    s->clock.anchored = false;
    ++s->revision;
  }
}

// Makes the sound match the state after a control call: it stops when paused, muted or failed, and
// is otherwise started anew with the current rate and looping.
void Player::update_sound() {
  if (!audio_ || source_.empty()) return;
  PlatformGuard p = lock_platform();
  std::optional<SoundStart> wanted;
  {
    StateGuard s = lock_state();
    if (s->playing && !s->muted && !s->error) {
      // A seek not yet applied is where the sound must start, since the position still holds the
      // old place.
      wanted = SoundStart{.from = s->pending_seek.value_or(s->position), .rate = s->rate, .looping = s->looping};
    }
  }
  if (!wanted) {
    if (p->sound) p->sound->stop();
    return;
  }
  load_locked(*p);
  if (!p->decoder) return;  // the load failed: its error is the player's
  // The stream is decoded whole at the first start; later starts reuse the same Sound.
  if (!p->sound) {
    auto decoded = p->decoder->audio();
    if (!decoded) {
      fail(*lock_state(), decoded.error().message());
      return;
    }
    // The output's failure becomes the player's; the listener hears of it at the
    // next step (a listener that controls the player must not run on the sound's
    // thread while a control call waits for it), the windows that show it draw.
    p->sound = std::make_unique<Sound>(std::make_shared<const DecodedAudio>(std::move(*decoded)), sound_output_,
                                       [this](const base::Error& e) {
                                         fail(*lock_state(), e.full());
                                         wake_windows();
                                       });
  }
  // Called without the state lock, which the failure callback above takes.
  p->sound->play(wanted->from, wanted->rate, wanted->looping);
}

// Strong handles are gathered under the lock and called after it, so they stay alive and a
// request() that registers a window can't block on the mutex.
void Player::wake_windows() {
  std::vector<std::shared_ptr<runtime::live::WakeHandle>> awake;
  {
    const std::lock_guard lock(windows_mutex_);
    for (const std::weak_ptr<runtime::live::WakeHandle>& w : windows_) {
      if (std::shared_ptr<runtime::live::WakeHandle> h = w.lock()) awake.push_back(std::move(h));
    }
  }
  for (const std::shared_ptr<runtime::live::WakeHandle>& h : awake) h->request();
}

void Player::load() {
  {
    PlatformGuard p = lock_platform();
    load_locked(*p);
  }
  notify();
}

void Player::attach(draw::NativeSurface& surface) { surface.set_player(shared_from_this()); }

void Player::play() {
  change([](State& s) {
    if (s.ended) s.pending_seek = 0.0;  // an ended player starts again from the beginning
    // A failed player stays stopped; play() doesn't clear the error.
    s.playing = !s.error.has_value();
    s.ended = false;
    s.clock.anchored = false;
  });
}

void Player::pause() {
  change([](State& s) {
    s.playing = false;
    s.clock.anchored = false;  // resuming starts from the position reached, not from the old anchor
  });
}

// A negative time becomes 0. The length is applied by the next step, and until then the position
// still reads as the old one.
void Player::seek(double seconds) {
  change([seconds](State& s) {
    s.pending_seek = std::max(seconds, 0.0);
    s.ended = false;
  });
}

// After 4 seconds at rate 1, a change to 2 goes on from 4; with the old anchor the next step would
// jump to 8.
void Player::set_rate(float rate) {
  change([rate](State& s) {
    // The position so far keeps the old rate: the clock restarts from it.
    s.clock.anchored = false;
    s.rate = rate;
  });
}

void Player::set_looping(bool on) {
  change([on](State& s) { s.looping = on; });
}

void Player::set_muted(bool on) {
  change([on](State& s) { s.muted = on; });
}

// Once set, load_locked takes the timeline as given and opens no file.
void Player::set_timeline(Timeline timeline, std::optional<double> duration) {
  change([&](State& s) {
    s.timeline = timeline;
    s.duration = duration;
  });
}

// An empty function clears the listener.
void Player::set_listener(std::function<void()> listener) {
  const std::lock_guard lock(listener_mutex_);
  listener_ = listener ? std::make_shared<std::function<void()>>(std::move(listener)) : nullptr;
}

// ----- reading -----

MediaSnapshot Player::snapshot() {
  follow_sound();
  StateGuard s = lock_state();
  MediaState state;
  // The order decides: an error hides everything else, and a player told to play before its file
  // is loaded still reports loading.
  if (s->error) {
    state = {.kind = MediaStateKind::Failed, .message = *s->error};
  } else if (!s->timeline) {
    state.kind = MediaStateKind::Loading;
  } else if (s->playing) {
    state.kind = MediaStateKind::Playing;
  } else if (s->ended) {
    state.kind = MediaStateKind::Ended;
  } else {
    state.kind = MediaStateKind::Ready;
  }
  return {.duration = s->duration,
          .state = std::move(state),
          .time = s->position,
          .size = s->size,
          .rate = s->rate,
          .audio = audio_,
          .looping = s->looping,
          .muted = s->muted};
}

std::uint64_t Player::revision() { return lock_state()->revision; }
std::uint64_t Player::frame_requests() { return lock_state()->frame_requests; }
std::size_t Player::window_count() {
  const std::lock_guard lock(windows_mutex_);
  return std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return !w.expired(); });
}

// ----- the thread's players -----

std::uint64_t frame_index(double position, const Timeline& t) {
  // The small addend makes up for division error: 0.3 / 0.1 comes out just under 3 and would show
  // picture 2.
  std::int64_t i = base::saturate_cast<std::int64_t>(std::floor(position / t.frame_interval + 0.000001));
  // A length of 2 at 0.5 has four pictures, so position 2.0 is held at the last index, 3. Even a
  // length that rounds to no pictures has index 0.
  const std::int64_t n = base::saturate_cast<std::int64_t>(std::round(t.length / t.frame_interval));
  i = std::clamp<std::int64_t>(i, 0, std::max<std::int64_t>(n, 1) - 1);
  return static_cast<std::uint64_t>(i);
}


void tick_players(double time) {
  for (const std::shared_ptr<runtime::VideoPlayer>& p : runtime::media_clock::tick(time)) p->tick(time);
}

// Folds in the revision, not the position: playing on within the file leaves the key alone, while
// a control call, load, failure or end changes it.
std::uint64_t cache_key(std::uint64_t key, const draw::NativeSurface& surface) {
  const std::shared_ptr<Player> player = surface.current();
  if (!player) return key;
  const std::uint64_t s = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&surface));
  const std::uint64_t h = (std::rotl(s, 32) ^ player->revision()) * 0x9E3779B97F4A7C15ull;
  return key + std::rotl(h, 31);
}

}  // namespace kelp::video
