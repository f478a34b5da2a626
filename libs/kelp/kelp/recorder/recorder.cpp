/*
 * Turns a computed signal or a microphone into recording time, meter levels and a WAV file. The
 * state sits behind one lock. Control calls change it and update() moves it on, either metering
 * the capture or ending it when its source has gone. A capture that is to be written is first
 * taken out of the state, so it can't be written twice. Levels are published and the listener is
 * called after the lock is released, since notify() takes it again and a listener may call back
 * in.
 */
#include "kelp/recorder/recorder.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/fatal.h"
#include "base/saturating.h"
#include "kelp/tooling/recorder/write_wav.h"

namespace kelp::recorder {

namespace {

constexpr double nudge = 0.000000001;  // keeps a time a hair below a sample boundary on it

// The recorder's "now": none while the thread holds no media time.
std::optional<double> now_of(bool virtual_time) {
  if (virtual_time) return runtime::media_clock::peek();
  return runtime::media_clock::monotonic_seconds();
}

// Without the nudge, rounding can lose a sample: 0.29 s at a rate of 100 multiplies to
// 28.999999999999996 and would floor to 28 instead of 29.
std::uint64_t samples_in(std::uint32_t rate, double seconds) {
  return base::saturate_cast<std::uint64_t>(std::floor(static_cast<double>(rate) * (seconds + nudge)));
}

// Puts rms in the low 32 bits and peak in the high 32, so a single atomic store publishes a pair
// that belongs together.
std::uint64_t pack_levels(float rms, float peak) {
  return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(rms)) |
         (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(peak)) << 32);
}

constexpr float floor_level = static_cast<float>(tooling::recorder::floor_db);

}  // namespace

std::shared_ptr<Recorder> Recorder::create(RecorderOptions options) {
  std::shared_ptr<Recorder> r(new Recorder(options));
  runtime::recorders::add(r);
  return r;
}

Recorder::Recorder(RecorderOptions options)
    : level_(std::make_shared<runtime::live::Live<float>>(0.0f)), levels_(pack_levels(floor_level, floor_level)) {
  state_.lock()->virtual_time = options.virtual_time;
}

// A recorder dropped while recording or paused still writes its file, with the time up to now
// included.
Recorder::~Recorder() {
  StateGuard s = lock_state();
  advance_clock(*s);
  std::optional<Capture> capture = std::exchange(s->capture, std::nullopt);
  const RecorderStatus::Kind k = s->status.kind;
  if (!capture || (k != RecorderStatus::Kind::Recording && k != RecorderStatus::Kind::Paused)) return;
  double length = s->elapsed;
  // The disconnect may have passed without an update() noticing it. With 5.2 s elapsed and a
  // disconnect at 5, the file ends at 5 s. NaN counts as no disconnect.
  if (const std::optional<double> at = capture->spec.disconnect_at; at && !std::isnan(*at)) length = std::min(length, *at);
  // Nobody is left to hear the outcome.
  (void)write_capture(*capture, length);
}

// A lock marked broken by an earlier holder's failure stops the program.
Recorder::StateGuard Recorder::lock_state() {
  if (state_.poisoned()) base::fatal("called `Result::unwrap()` on an `Err` value: PoisonError { .. }");
  return state_.lock();
}

// Elapsed time is base plus the time since the anchor: base 3, anchor 10 and now 12 give 5. An
// unanchored clock, or one that has gone backwards, is anchored at now with the elapsed time as
// base, so nothing is added or lost. Other states than Recording leave the time untouched.
void Recorder::advance_clock(State& s) {
  if (s.status.kind != RecorderStatus::Kind::Recording) return;
  const std::optional<double> now = now_of(s.virtual_time);
  if (!now) return;
  if (s.clock.anchored && *now >= s.clock.anchor) {
    s.elapsed = *now - s.clock.anchor + s.clock.base;
  } else {
    s.clock = {.anchored = true, .anchor = *now, .base = s.elapsed};
  }
}

// The revision rises only on a real change, and notify() uses it to decide whether the listener
// has news.
void Recorder::set_status(State& s, RecorderStatus status) {
  if (s.status == status) return;
  s.status = std::move(status);
  ++s.revision;
}

// Returns the samples actually written. For a microphone that can be fewer than `seconds` asks
// for.
std::expected<std::uint64_t, base::Error> Recorder::write_capture(Capture& capture, double seconds) {
  const std::uint32_t rate = capture.spec.sample_rate;
  const std::uint64_t n = samples_in(rate, seconds);
  if (capture.microphone) return capture.microphone->write(capture.spec.path, n);
  const auto written = tooling::recorder::write_wav(capture.spec.path, std::get<SignalSource>(capture.spec.source), rate, n);
  if (!written) return std::unexpected(written.error());
  return n;
}

// The status in `on_success` is dropped if writing fails, and `saved` is then left as it was. The
// duration comes from the written samples, not from the clock: 72000 samples at 48000 per second
// are 1.5 s.
void Recorder::write_out(State& s, Capture& capture, double seconds, RecorderStatus on_success) {
  const auto written = write_capture(capture, seconds);
  if (!written) {
    set_status(s, {.kind = RecorderStatus::Kind::Failed, .text = written.error().message()});
    return;
  }
  s.saved = Saved{.path = capture.spec.path, .duration = static_cast<double>(*written) / capture.spec.sample_rate};
  set_status(s, std::move(on_success));
}

void Recorder::update() {
  // Filled in when the capture goes on. Still empty after the locked block, it means that the
  // capture has just ended.
  std::optional<std::pair<double, double>> levels;
  {
    StateGuard s = lock_state();
    advance_clock(*s);
    if (s->status.kind != RecorderStatus::Kind::Recording || !s->capture) return;
    const double e = s->elapsed + nudge;
    const std::optional<double> at = s->capture->spec.disconnect_at;
    // A NaN time fails this comparison, so it never disconnects.
    if (at && *at <= e) disconnect(*s);
    else if (s->capture->microphone && s->capture->microphone->gone()) lose_microphone(*s);
    else levels = meter(*s->capture, e);
  }
  if (levels) {
    publish_levels(levels->first, levels->second);
    // New levels alone don't call the listener.
    return;
  }
  publish_levels(tooling::recorder::floor_db, tooling::recorder::floor_db);
  notify();
}

// Needs a capture with a disconnect time, which update() has checked. Elapsed time is set back to
// that moment, so a late update at 5.016 s still records 5 s.
void Recorder::disconnect(State& s) {
  Capture capture = *std::exchange(s.capture, std::nullopt);
  const double at = *capture.spec.disconnect_at;
  s.elapsed = at;
  s.clock.anchored = false;
  write_out(s, capture, at, {.kind = RecorderStatus::Kind::Interrupted, .text = microphone_went_away});
}

void Recorder::lose_microphone(State& s) {
  Capture capture = *std::exchange(s.capture, std::nullopt);
  // The microphone went away once it had delivered its last sample.
  const double delivered = static_cast<double>(capture.microphone->captured()) / capture.spec.sample_rate;
  // The clock may have run past the last sample: 4 s elapsed with 144000 samples at 48000 per
  // second becomes 3 s.
  s.elapsed = std::min(s.elapsed, delivered);
  s.clock.anchored = false;
  write_out(s, capture, s.elapsed, {.kind = RecorderStatus::Kind::Interrupted, .text = microphone_went_away});
}

// Feeds the meter the whole blocks between its cursor and the current time, and leaves a partial
// block for a later call. `e` already includes the nudge, hence the plain floor.
std::pair<double, double> Recorder::meter(Capture& c, double e) {
  const std::uint32_t r = c.spec.sample_rate;
  std::uint64_t target = base::saturate_cast<std::uint64_t>(std::floor(e * r));
  // A microphone is metered as far as the device has delivered.
  if (c.microphone) target = std::min(target, c.microphone->captured());
  // At least 1, because rates below 100 would otherwise divide by zero below.
  const std::uint64_t block = std::max<std::uint64_t>(r / 100, 1);  // 10 ms
  const std::uint64_t span = 10ull * r;  // at most the last 10 seconds after a jump
  // Rounded down to a block boundary. At 48000 per second the block is 480; a target of 960100
  // less 480000 is 480100, which becomes 480000.
  const std::uint64_t start = (target > span ? target - span : 0) / block * block;
  tooling::recorder::LevelMeter& m = c.meter;
  // The cursor moves forward only. After a long gap it skips the blocks older than the span.
  m.cursor = std::max(m.cursor, start);
  if (m.cursor + block <= target) {
    // A microphone's samples are read once for the frame; a signal is computed.
    const std::uint64_t first = c.microphone ? m.cursor : 0;
    const SignalSource source =
        c.microphone ? SignalSource(tooling::recorder::Samples{.buffer = std::make_shared<const std::vector<float>>(
                                        c.microphone->read(first, target - (target - m.cursor) % block))})
                     : std::get<SignalSource>(c.spec.source);
    // Samples read from a microphone start at index 0 of their own buffer, so positions are taken
    // relative to `first`. A signal has `first` at 0 and gets absolute positions.
    for (; m.cursor + block <= target; m.cursor += block) m.feed(source, m.cursor - first, m.cursor - first + block, r);
  }
  // The logarithm of 0 is minus infinity, so silence is given the floor directly. A mean square of
  // 0.01 gives -20 dB.
  const double rms = m.mean_square > 0 ? std::max(10.0 * std::log10(m.mean_square), tooling::recorder::floor_db)
                                       : tooling::recorder::floor_db;
  return {rms, m.peak_db};
}

void Recorder::publish_levels(double rms_db, double peak_db) {
  const double rms = std::min(rms_db, 0.0);
  levels_.store(pack_levels(static_cast<float>(rms), static_cast<float>(std::clamp(peak_db, -160.0, 0.0))),
                std::memory_order_release);
  const double value = std::clamp((rms + 60.0) / 60.0, 0.0, 1.0);  // -60 dB reads 0, 0 dB reads 1
  // NaN passes through the clamp and compares unequal to everything, so it would set the live
  // value on every call.
  if (std::isnan(value)) return;
  // Compared as floats, the stored type, so that rounding from double doesn't look like a change.
  if (level_->read().first != static_cast<float>(value)) level_->set(static_cast<float>(value));
}

// Calls the listener at most once for a revision, so several changes between two calls arrive as
// one. The state lock is released before the listener lock is taken, and the callback runs under
// neither. The shared pointer keeps it alive if set_listener() replaces it meanwhile.
void Recorder::notify() {
  const std::uint64_t revision = lock_state()->revision;
  std::shared_ptr<std::function<void()>> callback;
  {
    const std::lock_guard lock(listener_mutex_);
    if (listener_.callback && listener_.notified_revision != revision) {
      listener_.notified_revision = revision;
      callback = listener_.callback;
    }
  }
  if (callback && *callback) (*callback)();
}

void Recorder::rebase_clock() {
  StateGuard s = lock_state();
  advance_clock(*s);
  if (s->clock.anchored) s->clock = {.anchored = true, .anchor = 0, .base = s->elapsed};
}

// ----- control -----

void Recorder::start(CaptureSpec capture) {
  // The device is opened before the state is locked, so other callers aren't held up by it.
  std::optional<MicrophoneCapture> microphone;
  std::optional<std::string> failure;
  if (const Microphone* m = std::get_if<Microphone>(&capture.source)) {
    auto opened = MicrophoneCapture::open(*m, capture.sample_rate);
    if (opened) microphone.emplace(std::move(*opened));
    else failure = opened.error().full();
  }
  {
    StateGuard s = lock_state();
    s->elapsed = 0;
    s->clock = {};
    s->saved.reset();
    if (failure) {
      s->capture.reset();
      set_status(*s, {.kind = RecorderStatus::Kind::Failed, .text = std::move(*failure)});
    } else {
      s->capture = Capture{.spec = std::move(capture), .meter = {}, .microphone = std::move(microphone)};
      set_status(*s, {.kind = RecorderStatus::Kind::Recording});
    }
    ++s->revision;  // a new capture, even after one of the same status
    // Needs the Recording status set above; after a failed start this does nothing.
    advance_clock(*s);  // recording time starts now
  }
  notify();
}

void Recorder::pause() {
  {
    StateGuard s = lock_state();
    if (s->status.kind != RecorderStatus::Kind::Recording) return;
    // Must come before the status change, because the clock counts only while Recording; the time
    // since the last update would be lost.
    advance_clock(*s);
    s->clock.anchored = false;
    if (s->capture && s->capture->microphone) s->capture->microphone->pause();
    set_status(*s, {.kind = RecorderStatus::Kind::Paused});
  }
  notify();
}

void Recorder::resume() {
  bool gone = false;
  {
    StateGuard s = lock_state();
    if (s->status.kind != RecorderStatus::Kind::Paused) return;
    s->clock.anchored = false;
    // True only when a microphone fails to start again; a signal has nothing to reopen.
    gone = s->capture && s->capture->microphone && !s->capture->microphone->resume();
    if (gone) {
      // The device is gone: what was captured before the pause is kept.
      Capture capture = *std::exchange(s->capture, std::nullopt);
      // The elapsed time is used as it stands, since it was brought up to date when pausing.
      write_out(*s, capture, s->elapsed, {.kind = RecorderStatus::Kind::Interrupted, .text = microphone_went_away});
    } else {
      set_status(*s, {.kind = RecorderStatus::Kind::Recording});
      // Comes after the status change, which lets it anchor the clock at the present moment.
      advance_clock(*s);  // the paused time is not recorded
    }
  }
  if (gone) publish_levels(tooling::recorder::floor_db, tooling::recorder::floor_db);
  notify();
}

void Recorder::stop() {
  {
    StateGuard s = lock_state();
    const RecorderStatus::Kind k = s->status.kind;
    // In any other state stopping is a no-op, and the listener isn't called.
    if (!s->capture || (k != RecorderStatus::Kind::Recording && k != RecorderStatus::Kind::Paused)) return;
    advance_clock(*s);
    Capture capture = *std::exchange(s->capture, std::nullopt);
    s->clock.anchored = false;
    double length = s->elapsed;
    if (const std::optional<double> at = capture.spec.disconnect_at; at && !std::isnan(*at)) length = std::min(length, *at);
    write_out(*s, capture, length, {.kind = RecorderStatus::Kind::Stopped});
  }
  publish_levels(tooling::recorder::floor_db, tooling::recorder::floor_db);
  notify();
}

// An empty function removes the listener. The last notified revision is kept, so a replacement
// first hears of a revision the previous listener wasn't told about.
void Recorder::set_listener(std::function<void()> listener) {
  const std::lock_guard lock(listener_mutex_);
  listener_.callback = listener ? std::make_shared<std::function<void()>>(std::move(listener)) : nullptr;
}

// Reads without the state lock. The acquire load pairs with the release store in publish_levels().
std::pair<float, float> Recorder::levels() const {
  const std::uint64_t w = levels_.load(std::memory_order_acquire);
  return {std::bit_cast<float>(static_cast<std::uint32_t>(w)), std::bit_cast<float>(static_cast<std::uint32_t>(w >> 32))};
}

RecorderStatus Recorder::status() { return lock_state()->status; }
std::optional<Saved> Recorder::saved() { return lock_state()->saved; }
// Advances the clock before reading, so the result is current even between two updates.
double Recorder::elapsed() {
  StateGuard s = lock_state();
  advance_clock(*s);
  return s->elapsed;
}
std::uint64_t Recorder::revision() { return lock_state()->revision; }
// 0 for a signal, and also once a microphone's capture has ended.
std::uint64_t Recorder::captured() {
  StateGuard s = lock_state();
  return s->capture && s->capture->microphone ? s->capture->microphone->captured() : 0;
}

// ----- the thread's recorders -----

void tick() {
  for (const std::shared_ptr<runtime::AudioRecorder>& r : runtime::recorders::live()) r->tick(0.0);
}

void rebase_clocks() {
  for (const std::shared_ptr<runtime::AudioRecorder>& r : runtime::recorders::listed()) r->frame_start();
}

}  // namespace kelp::recorder
