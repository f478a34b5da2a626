#pragma once
// Where a window's frames hand each handled, labelled input event while
// interaction telemetry is on: the window's host clock, which opens or
// extends the interaction. A timing service that measures interactions
// implements it beside `FrameTiming`; the frame's input pass finds it there.

#include "kelp/runtime/interaction/label.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::timing {

class InteractionSink {
 public:
  virtual ~InteractionSink() = default;
  // A handler handled the event labelled `label`; its handling began at `start`
  // and took `duration_ms`.
  virtual void begin_interaction(Runtime& rt, const interaction::InteractionLabel& label, Instant start,
                                 double duration_ms) = 0;
};

}  // namespace kelp::runtime::timing
