/*
 * Checks the order in which queued events reach a frame, the input stamp each one carries, and how
 * inbox records are placed among them. Events are identified by their keys, so most expectations
 * compare key lists. The last test calls the frame's merging step directly with hand-built events
 * and a running count of open drags.
 */
#include "kelp/runtime/events/event_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/frame/passes.h"

namespace kelp::runtime {
namespace {

std::vector<std::string> keys(const std::vector<QueuedEvent>& records) {
  std::vector<std::string> out;
  for (const QueuedEvent& r : records) out.push_back(r.event.key);
  return out;
}

// A batch handed back goes ahead of what is already queued, and neither group is reversed, as
// inserting its events one by one at the front would do.
TEST(EventQueue, RequeueFrontKeepsBothOrders) {
  EventQueue q;
  for (const char* k : {"old1", "old2", "old3"}) q.push(InputEvent(EventKind::press, k));
  std::vector<QueuedEvent> batch;
  batch.push_back({.event = InputEvent(EventKind::press, "batch1"), .stamp = {}});
  batch.push_back({.event = InputEvent(EventKind::press, "batch2"), .stamp = {}});
  q.requeue_front(std::move(batch));
  EXPECT_EQ(keys(q.records()), (std::vector<std::string>{"batch1", "batch2", "old1", "old2", "old3"}));
  // With nothing queued, the batch alone becomes the queue.
  EventQueue empty;
  std::vector<QueuedEvent> one;
  one.push_back({.event = InputEvent(EventKind::press, "only"), .stamp = {}});
  empty.requeue_front(std::move(one));
  EXPECT_EQ(keys(empty.records()), std::vector<std::string>{"only"});
}

TEST(EventQueue, EventsCarryTheInputStampCurrentWhenQueued) {
  EventQueue q;
  q.push(InputEvent(EventKind::press, "unstamped"));
  {
    // The stamp is current only inside this block, so the events pushed before and after it stay
    // unstamped.
    const StampScope handling(InputStamp{.seconds = 12, .nanos = 345});
    q.push(InputEvent(EventKind::hover_change, "queued by a handler"));
  }
  q.push(InputEvent(EventKind::press, "after"));
  const auto& r = q.records();
  EXPECT_EQ(r[0].stamp.nanos, std::nullopt);
  EXPECT_EQ(r[1].stamp, (InputStamp{.seconds = 12, .nanos = 345}));
  EXPECT_FALSE(r[2].stamp.present());
}

TEST(EventQueue, PushWhileTheQueueIsTakenGoesToTheFreshQueue) {
  EventQueue q;
  q.push(InputEvent(EventKind::press, "first"));
  // Taking empties the queue, so an event pushed while the taken batch is being handled waits in
  // the queue and does not join that batch.
  std::vector<QueuedEvent> taken = q.take();
  q.push(InputEvent(EventKind::press, "during the frame"));
  EXPECT_EQ(keys(taken), std::vector<std::string>{"first"});
  EXPECT_EQ(keys(q.records()), std::vector<std::string>{"during the frame"});
}

QueuedEvent ev(EventKind kind, const char* key) { return {.event = InputEvent(kind, key), .stamp = {}}; }

// Each inbox record closes one open drag. With one drag open, queued p, o and record r, the step
// yields p, r, o: r lowers the count to 0 before o raises it to 1 again. With none open, o comes
// first, then r1 lowers the count from 1 to 0 and r2 leaves it at 0.
TEST(FrameDriverStep, InboxRecordsCloseOpenDragsBeforeTheNextDragOver) {
  struct Case {
    const char* name;
    std::uint64_t open_before;
    std::vector<std::pair<EventKind, const char*>> queued;
    std::vector<const char*> inbox;
    std::vector<std::string> order;
    std::uint64_t open_after;
  };
  const EventKind over = EventKind::drag_start, end = EventKind::drag_end, press = EventKind::press;
  const std::vector<Case> cases = {
      {"no inbox", 0, {{press, "p"}, {over, "o"}}, {}, {"p", "o"}, 1},
      {"an open drag ends before the next drag-over", 1, {{press, "p"}, {over, "o"}}, {"r"}, {"p", "r", "o"}, 1},
      {"no open drag: records go last", 0, {{over, "o"}}, {"r1", "r2"}, {"o", "r1", "r2"}, 0},
      {"a queued drag end closes one", 2, {{end, "e"}}, {}, {"e"}, 1},
      {"counts never go below zero", 0, {{end, "e"}}, {"r"}, {"e", "r"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QueuedEvent> queued;
    for (const auto& [kind, key] : c.queued) queued.push_back(ev(kind, key));
    std::vector<InboxRecord> inbox;
    for (const char* k : c.inbox) inbox.push_back({.key = k});
    // Passed by reference: the step reads the count left by earlier frames and writes back the new
    // one.
    std::uint64_t open = c.open_before;
    const std::vector<QueuedEvent> out = frame_driver_step(std::move(queued), std::move(inbox), open);
    EXPECT_EQ(keys(out), c.order);
    EXPECT_EQ(open, c.open_after);
  }
}

}  // namespace
}  // namespace kelp::runtime
