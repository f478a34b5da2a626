/*
 * Keeps four floats as one 16-byte word that is read and written by compare-exchange alone once
 * the cell is built. A write refuses NaN, brings the lanes to canonical bits, swaps the word in,
 * and only then moves the version and the generation and wakes subscribers. That order matters: a
 * reader that sees the new counter also finds this value or a later one. Readers hold their own
 * position, either a binding compared with value and state word, or a plain generation number, so
 * polling changes nothing that other readers can see.
 */
#include "kelp/runtime/live/live_lanes.h"

#include <cpuid.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "base/fatal.h"

namespace kelp::runtime::live {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

bool any_nan(const Lanes& lanes) {
  for (const float x : lanes) {
    if (std::isnan(x)) return true;
  }
  return false;
}

std::int64_t nanos_of(timing::Instant at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// The set mode the low two bits of a state word carry.
SetMode mode_of(std::uint64_t state) { return static_cast<SetMode>(state & 3u); }

}  // namespace

// The static's initialiser runs once, even when several threads build their first cell together. A
// CPU without CPUID leaf 1 counts as lacking the instruction.
void require_wide_atomics() {
  static const bool present = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_CMPXCHG16B) != 0;
  }();
  if (!present) base::fatal("Kelp Live requires lock-free 128-bit atomics on this CPU");
}

// One bit pattern per value lets `set` and `poll` compare whole words instead of lanes. Infinity
// becomes the largest finite float; NaN is not handled here, so callers deal with it first.
Lanes canonical(Lanes lanes) {
  for (float& x : lanes) {
    if (x == 0.0f) x = 0.0f;  // both zeros become +0
    x = std::clamp(x, -kLargest, kLargest);
  }
  return lanes;
}

// One NaN lane zeroes all four, not just itself. `previous_` starts equal to the value, so a blend
// before the first change has the same value at both ends. The plain stores are enough because no
// other thread can hold the cell yet.
Live<Lanes>::Live(Lanes initial, SetMode mode, LaneTransition transition)
    : state_(std::to_underlying(mode) & 3u), transition_(transition) {
  require_wide_atomics();
  const Lanes start = any_nan(initial) ? Lanes{} : canonical(initial);
  value_ = pack(start);
  previous_ = value_;
}

Live<Lanes>::Word Live<Lanes>::pack(const Lanes& lanes) {
  Word word = 0;
  static_assert(sizeof word == sizeof lanes);
  std::memcpy(&word, lanes.data(), sizeof word);
  return word;
}

Lanes Live<Lanes>::unpack(Word word) {
  Lanes lanes{};
  std::memcpy(lanes.data(), &word, sizeof word);
  return lanes;
}

Live<Lanes>::Word Live<Lanes>::exchange(Word& word, Word value) {
  Word seen = word;  // a torn first guess only costs one more round
  while (true) {
    const Word old = __sync_val_compare_and_swap(&word, seen, value);
    if (old == seen) return old;
    // The failed attempt returned what the word really held, which becomes the next guess. The
    // loop ends with the exact word it displaced, and `set` relies on that for its equality test
    // and for `previous_`.
    seen = old;
  }
}

// The words are declared mutable because this read is a compare-exchange, which needs writable
// memory even in a const cell.
Lanes Live<Lanes>::load(const Word& word) {
  // A compare-exchange that writes back what it found reads all 16 bytes at once.
  return unpack(__sync_val_compare_and_swap(const_cast<Word*>(&word), Word{0}, Word{0}));
}

// Adds 4 above the mode bits and keeps them: state 5 (version 4, mode 1) becomes 9 (version 8,
// mode 1). The loop retries with the fresh word if another thread changed it meanwhile.
void Live<Lanes>::advance_version() {
  std::uint64_t state = state_.load(std::memory_order_acquire);
  while (!state_.compare_exchange_weak(state, (state & ~std::uint64_t{3}) + 4 + (state & 3u),
                                       std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
}

void Live<Lanes>::set_start(Lanes start, std::uint64_t start_ns) {
  exchange(start_, pack(canonical(start)));
  start_ns_.store(start_ns, std::memory_order_release);
}

bool Live<Lanes>::set(Lanes value, timing::Instant at) {
  if (any_nan(value)) return false;
  const Word next = pack(canonical(value));
  const Word old = exchange(value_, next);
  const SetMode mode = mode_of(state_.load(std::memory_order_acquire));
  // An equal value has already been exchanged by now, but with identical bits, so leaving here
  // changes nothing. From-to modes go on, because the same target may be announced again with a
  // new start.
  if ((mode == SetMode::Spring || mode == SetMode::Value) && old == next) return false;
  if (transition_.enabled) {
    exchange(previous_, old);
    changed_ns_.store(nanos_of(at), std::memory_order_release);
  }
  // A spring change is therefore visible to a binding only through the value: going from A to B
  // and back to A between two polls reads as unchanged. In the other modes the version gives it
  // away.
  if (mode != SetMode::Spring) advance_version();
  generation_.fetch_add(1, std::memory_order_release);
  notify();
  return true;
}

// The mode goes in first because `set` reads it back to decide whether an equal value counts and
// whether the version moves.
bool Live<Lanes>::write(Lanes value, SetMode mode, timing::Instant at) {
  std::uint64_t state = state_.load(std::memory_order_acquire);
  while (!state_.compare_exchange_weak(state, (state & ~std::uint64_t{3}) | std::to_underlying(mode),
                                       std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  return set(value, at);
}

// Shares `start_` with `set_start`. The first value and the delay are stored before `write` moves
// the version, so a reader that sees the new version finds them in place. From-to mode makes a
// repeated identical pulse count as a change.
bool Live<Lanes>::pulse(Lanes first, Lanes second, std::uint64_t delay_ns) {
  if (any_nan(first)) return false;
  exchange(start_, pack(canonical(first)));
  delay_ns_.store(delay_ns, std::memory_order_release);
  return write(second, SetMode::FromTo);
}

Lanes Live<Lanes>::blend(Lanes value, double now) const {
  const double changed = static_cast<double>(changed_ns_.load(std::memory_order_acquire)) * 1e-9;
  // A `now` before the change gives 0 and shows the previous value. The division needs a non-zero
  // duration, which `poll` checks before calling.
  const double p = std::max((now - changed) / transition_.duration, 0.0);
  if (p >= 1.0) return value;
  const Lanes previous = load(previous_);
  if (p == 0.0) return previous;
  Lanes out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double mixed = static_cast<double>(previous[i]) * (1.0 - p) + static_cast<double>(value[i]) * p;
    out[i] = std::isnan(mixed) ? 0.0f : static_cast<float>(std::clamp(mixed, double{-kLargest}, double{kLargest}));
  }
  return canonical(out);
}

PollReport Live<Lanes>::poll(LiveBinding& binding, double now) const {
  // A set between the two reads of the state word is caught by the second.
  const std::uint64_t first = state_.load(std::memory_order_acquire);
  Lanes value = load(value_);
  const std::uint64_t state = state_.load(std::memory_order_acquire);
  if (state != first) value = load(value_);

  // With a transition the binding remembers the blended lanes, not the stored ones, so each poll
  // that shows a different mix reports a value, whatever the set mode.
  if (transition_.enabled && transition_.duration != 0.0) {
    const double changed = static_cast<double>(changed_ns_.load(std::memory_order_acquire)) * 1e-9;
    const bool transitioning = (now - changed) / transition_.duration < 1.0;
    const Lanes shown = blend(value, now);
    if (binding.seen && binding.last == shown && binding.state == state)
      return {.kind = ReportKind::unchanged, .value = shown, .transitioning = transitioning};
    binding = {.seen = true, .last = shown, .state = state};
    return {.kind = ReportKind::value, .value = shown, .transitioning = transitioning};
  }

  if (binding.seen && std::bit_cast<Word>(binding.last) == std::bit_cast<Word>(value) && binding.state == state)
    return {.kind = ReportKind::unchanged, .value = value};
  const bool first_poll = !binding.seen;
  binding = {.seen = true, .last = value, .state = state};
  // A new binding has nothing to spring or start from, so its first report is the plain value in
  // every mode.
  if (first_poll) return {.kind = ReportKind::value, .value = value};
  switch (mode_of(state)) {
    case SetMode::Spring: return {.kind = ReportKind::spring, .value = value};
    case SetMode::Value: return {.kind = ReportKind::value, .value = value};
    default:  // either from-to code
      return {.kind = ReportKind::from_to,
              .time = static_cast<double>(start_ns_.load(std::memory_order_acquire)) * 1e-9,
              .value = value,
              .start = load(start_)};
  }
}

// Returns the stored value without blending or mode, and several writes since `seen` collapse into
// the latest.
std::optional<Lanes> Live<Lanes>::poll(std::uint64_t& seen) const {
  // The generation is read before the value: a write landing between the two
  // leaves `seen` behind it, so the next poll reads again. Read after the value,
  // a later write's generation could go with an earlier write's value, and the
  // cell's last value would never be seen.
  const std::uint64_t now = generation();
  if (now == seen) return std::nullopt;
  seen = now;
  return load(value_);
}

}  // namespace kelp::runtime::live
