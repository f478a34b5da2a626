/*
 * Keeps input events in one vector, oldest first. New events are stamped as they enter at the
 * back, while records put back at either end keep the stamps they came with.
 */
#include "kelp/runtime/events/event_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kelp::runtime {

void EventQueue::push(InputEvent event) {
  records_.push_back(QueuedEvent{.event = std::move(event), .stamp = input_stamp_slot()});
}

void EventQueue::requeue_front(std::vector<QueuedEvent> batch) {
  if (batch.empty()) return;
  if (records_.empty()) {
    records_ = std::move(batch);
    return;
  }
  // The queued records are moved behind the batch: a batch of a, b before a queued c gives a, b,
  // c.
  batch.reserve(batch.size() + records_.size());
  std::move(records_.begin(), records_.end(), std::back_inserter(batch));
  records_ = std::move(batch);
}

// The exchange leaves an empty vector, so a later push cannot disturb the records being walked.
std::vector<QueuedEvent> EventQueue::take() { return std::exchange(records_, {}); }

void EventQueue::append(std::vector<QueuedEvent> records) {
  if (records_.empty()) {
    records_ = std::move(records);
    return;
  }
  std::move(records.begin(), records.end(), std::back_inserter(records_));
}

bool EventQueue::holds(EventKind kind) const {
  return std::any_of(records_.begin(), records_.end(), [&](const QueuedEvent& r) { return r.event.kind == kind; });
}

}  // namespace kelp::runtime
