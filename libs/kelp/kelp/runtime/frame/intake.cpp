/*
 * Merges inbox records into the frame's queued events as drag ends, keeping the caller's count of
 * open drags in step with the list it returns.
 */
#include <iterator>

#include "kelp/runtime/frame/passes.h"

namespace kelp::runtime {

namespace {

QueuedEvent drag_end_of(InboxRecord record) {
  InputEvent e(EventKind::drag_end, std::move(record.key));
  e.flag = record.flag ? 1 : 0;
  return QueuedEvent{.event = std::move(e), .stamp = {}};
}

void close_one(std::uint64_t& open_drags) {
  // The count is unsigned, so an end with no open drag leaves it at 0 instead of wrapping.
  if (open_drags > 0) --open_drags;
}

}  // namespace

std::vector<QueuedEvent> frame_driver_step(std::vector<QueuedEvent> queued, std::vector<InboxRecord> inbox,
                                           std::uint64_t& open_drags) {
  if (inbox.empty()) {
    // The common frame: nothing to merge; only the counts move.
    for (const QueuedEvent& q : queued) {
      if (q.event.kind == EventKind::drag_start) ++open_drags;
      if (q.event.kind == EventKind::drag_end) close_one(open_drags);
    }
    return queued;
  }
  std::vector<QueuedEvent> out;
  out.reserve(queued.size() + inbox.size());
  std::size_t next = 0;
  for (QueuedEvent& q : queued) {
    if (q.event.kind == EventKind::drag_start) {
      // With one drag open and two records, a queued start gets one record before it (count 1, 0,
      // then 1 again); the second record goes after the last queued event and brings the count to
      // 0.
      while (open_drags > 0 && next < inbox.size()) {
        out.push_back(drag_end_of(std::move(inbox[next++])));
        --open_drags;
      }
      ++open_drags;
    } else if (q.event.kind == EventKind::drag_end) {
      close_one(open_drags);
    }
    out.push_back(std::move(q));
  }
  for (; next < inbox.size(); ++next) {
    out.push_back(drag_end_of(std::move(inbox[next])));
    close_one(open_drags);
  }
  return out;
}

}  // namespace kelp::runtime
