#pragma once
// The four-lane live cell (a colour, a rectangle, up to four numbers): the
// lanes travel as one 128-bit word, so a writer on any thread stores them in
// one atomic exchange and a reader never sees lanes of two writes. Beside the
// value a state word carries the cell's set mode (low two bits) and a version
// that advances in steps of 4; readers report a change when the value or the
// state word differs from what their binding saw last.

#include <array>
#include <atomic>
#include <cstdint>

#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime::live {

using Lanes = std::array<float, 4>;

// Lanes in canonical form: -0 becomes +0 and every lane is clamped to the
// finite f32 range. NaN lanes are the caller's business (refused or zeroed).
Lanes canonical(Lanes lanes);

// What a window's node keeps of the cell it is bound to.
struct LiveBinding {
  bool seen = false;
  Lanes last{};
  std::uint64_t state = 0;
};

enum class ReportKind : std::uint8_t { unchanged, value, spring, from_to };

struct PollReport {
  ReportKind kind = ReportKind::unchanged;
  double time = 0.0;  // seconds: the start time of a from-to change
  Lanes value{};
  Lanes start{};  // the start value of a from-to change
  bool transitioning = false;
};

// The cell's own transition: readers blend from the previous value to the new
// one over `duration` seconds after each change.
struct LaneTransition {
  bool enabled = false;
  double duration = 0.0;
};

// How a cell's changes are reported: as a spring toward the new value, as the
// value itself, or from a start value at a start time. The mode takes the low
// two bits of the state word, so it has four codes; the fourth reads as a
// from-to change too.
enum class SetMode : std::uint8_t { Spring, Value, FromTo, FromToSpare };

template <>
class Live<Lanes> final : public LiveCell {
 public:
  explicit Live(Lanes initial = {}, SetMode mode = SetMode::Spring, LaneTransition transition = {});

  // Stores a value: false (nothing stored) when a lane is NaN; otherwise
  // true when the subscribers were notified. Spring and value modes skip a
  // value equal to the stored one; every mode but spring advances the version.
  bool set(Lanes value, timing::Instant at = timing::monotonic_now());
  // The start value and start time (nanoseconds) that from-to changes report;
  // written before the `set` that announces them.
  void set_start(Lanes start, std::uint64_t start_ns);

  // A write in one of the forms that a binding following the cell's writes
  // (`SampleMode::Written`) takes as it comes: with the binding's transition
  // (`Spring`), at once (`Value`), or as a pulse (`pulse`). False when nothing
  // was stored. The form stays the cell's mode until the next write.
  bool write(Lanes value, SetMode mode, timing::Instant at = timing::monotonic_now());
  // Shows `first` now and `second` once `delay_ns` nanoseconds have passed,
  // without further writes.
  bool pulse(Lanes first, Lanes second, std::uint64_t delay_ns);
  SetMode mode() const { return static_cast<SetMode>(state() & 3u); }
  // The first value and the delay of the last pulse.
  Lanes pulse_first() const { return load(start_); }
  std::uint64_t pulse_delay_ns() const { return delay_ns_.load(std::memory_order_acquire); }

  // Wakes every subscriber in use once.
  void notify() const { LiveCell::notify(); }

  // What changed since `binding` last looked, at `now` (seconds on the
  // monotonic clock); brings the binding up to date.
  PollReport poll(LiveBinding& binding, double now) const;

  std::pair<Lanes, std::uint64_t> read() const { return {load(value_), generation()}; }
  // The value when it was changed since generation `seen`, brought up to date.
  std::optional<Lanes> poll(std::uint64_t& seen) const;
  std::uint64_t state() const { return state_.load(std::memory_order_acquire); }

 private:
  __extension__ using Word = unsigned __int128;
  static Lanes load(const Word& word);
  static Lanes unpack(Word word);
  static Word pack(const Lanes& lanes);
  static Word exchange(Word& word, Word value);
  void advance_version();
  Lanes blend(Lanes value, double now) const;

  alignas(16) mutable Word value_ = 0;
  alignas(16) mutable Word previous_ = 0;  // the value before the last change
  alignas(16) mutable Word start_ = 0;
  std::atomic<std::uint64_t> state_{0};
  std::atomic<std::int64_t> changed_ns_{0};  // the last change on the monotonic clock
  std::atomic<std::uint64_t> start_ns_{0};
  std::atomic<std::uint64_t> delay_ns_{0};
  const LaneTransition transition_;
};

// Stops the program when the processor has no lock-free 16-byte
// compare-exchange; checked once per process.
void require_wide_atomics();

}  // namespace kelp::runtime::live
