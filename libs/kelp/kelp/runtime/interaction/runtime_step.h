#pragma once
// The interaction step on a window's runtime: the input service dispatches
// one queued event, labelled and timed while telemetry is on.

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {

class Runtime;

// `begin` is the host clock's begin-interaction; without one a handled
// interaction is measured but goes nowhere.
bool labelled_interaction_step(Runtime& rt, InputEvent& event, Tx& tx,
                               const interaction::BeginInteraction& begin = nullptr);

}  // namespace kelp::runtime
