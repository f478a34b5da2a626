#include "kelp/runtime/live/binding_source.h"

#include <algorithm>

namespace kelp::runtime::live {

namespace {

Lanes mix(const Lanes& a, const Lanes& b, float t) {
  Lanes out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * t;
  return out;
}

LiveSample timed_step(const BindingSource& source, SampleState& state, double time) {
  if (!state.start) state.start = time;
  const double elapsed = time - *state.start;
  const bool done = !(source.duration > 0.0f) || elapsed >= source.duration;
  const float t = done ? 1.0f : static_cast<float>(std::max(0.0, elapsed) / source.duration);
  state.last = done ? state.to : mix(state.from, state.to, t);
  state.moving = !done;
  return {.mode = SampleMode::Set, .first = state.last, .still_moving = !done};
}

// The change in the form of the cell's last write: a pulse shows its first
// value now and its second after its delay.
LiveSample written_sample(const Live<Lanes>& cell, const Lanes& value) {
  switch (cell.mode()) {
    case SetMode::Spring: return {.mode = SampleMode::MoveTo, .first = value};
    case SetMode::Value: return {.mode = SampleMode::Set, .first = value};
    default:
      return {.mode = SampleMode::FromTo,
              .time = static_cast<double>(cell.pulse_delay_ns()) * 1e-9,
              .first = cell.pulse_first(),
              .second = value};
  }
}

}  // namespace

std::optional<LiveSample> sample(const BindingSource& source, SampleState& state, double time) {
  if (!source.cell) return std::nullopt;
  std::optional<Lanes> value = source.cell->poll(state.seen);
  if (!value) {
    if (source.timed && state.moving) return timed_step(source, state, time);
    return std::nullopt;
  }
  const Lanes previous = state.started ? state.last : *value;
  state.started = true;
  if (source.timed) {
    state.from = previous;
    state.to = *value;
    state.start = time;
    return timed_step(source, state, time);
  }
  state.last = *value;
  if (source.mode == SampleMode::Written) return written_sample(*source.cell, *value);
  if (source.mode == SampleMode::FromTo)
    return LiveSample{.mode = source.mode, .time = source.duration, .first = previous, .second = *value};
  return LiveSample{.mode = source.mode, .first = *value};
}

}  // namespace kelp::runtime::live
