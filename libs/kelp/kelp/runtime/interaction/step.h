#pragma once
// The runtime's share of interaction telemetry around the dispatch of one
// queued input event: while telemetry is on, the event is labelled before
// its handlers run and the handler time is measured; when a handler handled
// it, the label and the times go to the window's host clock, which opens or
// extends the interaction. With telemetry off the step only dispatches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "kelp/runtime/interaction/label.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime::interaction {

// The process-wide telemetry answer, asked once: `ask` runs only while no
// answer is cached.
bool telemetry_on(const std::function<bool()>& ask);
// Forgets the cached answer (tests of both answers in one process).
void reset_telemetry_answer();

// Where a handled, labelled interaction goes: the host clock's
// begin-interaction with the handler's start and duration in milliseconds.
using BeginInteraction = std::function<void(const InteractionLabel&, timing::Instant start, double duration_ms)>;

// Dispatches one event of `kind` (its event-carried target `event_path`)
// through `dispatch`, returning its result.
bool interaction_step(EventKind kind, std::optional<std::string_view> event_path, const LabelScope& scope,
                      names::NameInterner& names, bool telemetry, const std::function<bool()>& dispatch,
                      const BeginInteraction& begin);

}  // namespace kelp::runtime::interaction
