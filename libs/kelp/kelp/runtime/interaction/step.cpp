/*
 * Caches one process-wide telemetry answer in an atomic, and wraps event dispatch with labelling
 * and timing.
 */
#include "kelp/runtime/interaction/step.h"

#include <atomic>

namespace kelp::runtime::interaction {
namespace {

enum class Answer : std::uint8_t { Unasked, Off, On };

std::atomic<Answer> answer{Answer::Unasked};

}  // namespace

bool telemetry_on(const std::function<bool()>& ask) {
  Answer a = answer.load(std::memory_order_acquire);
  // Threads that arrive together may each run `ask`, but all return the one answer that was
  // stored. A null `ask` counts as off and is cached like any other answer.
  if (a == Answer::Unasked) {
    Answer expected = Answer::Unasked;
    const Answer asked = ask && ask() ? Answer::On : Answer::Off;
    answer.compare_exchange_strong(expected, asked, std::memory_order_acq_rel);  // the first answer stays
    a = answer.load(std::memory_order_acquire);
  }
  return a == Answer::On;
}

void reset_telemetry_answer() { answer.store(Answer::Unasked, std::memory_order_release); }

bool interaction_step(EventKind kind, std::optional<std::string_view> event_path, const LabelScope& scope,
                      names::NameInterner& names, bool telemetry, const std::function<bool()>& dispatch,
                      const BeginInteraction& begin) {
  if (!telemetry) return dispatch();
  // Labelled before dispatch, because a handler may change the focus or nodes the label is read
  // from. An event without a label is still dispatched.
  const std::optional<InteractionLabel> label = label_event(kind, event_path, scope, names);
  const timing::Instant start = timing::monotonic_now();
  const bool handled = dispatch();
  if (label && handled && begin) begin(*label, start, timing::elapsed_ms(start, timing::monotonic_now()));
  return handled;
}

}  // namespace kelp::runtime::interaction
