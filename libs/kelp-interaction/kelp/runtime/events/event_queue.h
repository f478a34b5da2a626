#pragma once
// The runtime's queue of input events in arrival order. Every event carries
// the input stamp that was current when it was queued. The frame takes the
// whole queue at once, so events queued while it runs wait in a fresh queue.

#include <vector>

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/events/input_stamp.h"

namespace kelp::runtime {

struct QueuedEvent {
  InputEvent event;
  InputStamp stamp;
};

class EventQueue {
 public:
  // Appends `event` with the thread's current input stamp.
  void push(InputEvent event);
  // Puts `batch`, in its order, before every queued event.
  void requeue_front(std::vector<QueuedEvent> batch);
  // The whole queue, leaving it empty.
  std::vector<QueuedEvent> take();
  // Appends records that were taken before, keeping their stamps.
  void append(std::vector<QueuedEvent> records);

  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }
  bool holds(EventKind kind) const;
  const std::vector<QueuedEvent>& records() const { return records_; }

 private:
  std::vector<QueuedEvent> records_;
};

}  // namespace kelp::runtime
