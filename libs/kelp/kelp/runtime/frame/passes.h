#pragma once
// The two middle passes of a sub-frame: input routing with its route commits,
// and the settle pass with the frame commit and the scroll requests.

#include <vector>

#include "kelp/runtime/events/event_queue.h"
#include "kelp/runtime/events/inbox.h"
#include "kelp/runtime/frame/frame_state.h"

namespace kelp::runtime {

class Runtime;

// The frame's event list: the queued events in order, each inbox record as a
// drag end. Before each drag-over, up to `open_drags` inbox records are
// placed, each closing one open drag; the drag-over then opens one. A queued
// drag end closes one; left-over records go at the end, each closing one.
std::vector<QueuedEvent> frame_driver_step(std::vector<QueuedEvent> queued, std::vector<InboxRecord> inbox,
                                           std::uint64_t& open_drags);

// The application and playground ticks.
void run_ticks(Runtime& rt, FrameState& f);
void input_pass(Runtime& rt, FrameState& f);
void settle_pass(Runtime& rt, FrameState& f);

}  // namespace kelp::runtime
