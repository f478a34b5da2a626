/*
 * Checks how reported file drags join into batches and how a window turns them into calls on its
 * drop handlers. The batch test needs no window; the others install a root with a text-only zone
 * inside it, pass paths and a point to the drop functions, and compare what the handlers wrote to
 * the window's log. Handler calls are queued, so a drain has to come between an input call and a
 * look at the log. Taking the log empties it, and a later look shows just what was added since.
 */
#include "kelp/input/drop/drop.h"

#include <gtest/gtest.h>

#include "kelp/input/drop/batch.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using file_drag::BatchKind;
using file_drag::FileDragBatch;
using testing::NodeSpec;
using testing::TestWindow;

// A path joins the last batch when that batch has the same kind; a change of kind starts a new
// one. Two hovers followed by two drops therefore give two batches of two paths. Cancels stay
// apart even from each other.
TEST(FileDragBatches, ReportsOfOneKindJoin) {
  struct Report {
    enum { hover, dropped, cancel } what;
    const char* path;
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::pair<BatchKind, std::vector<std::string>>> want;
  } cases[] = {
      {"three hovered", {{Report::hover, "a"}, {Report::hover, "b"}, {Report::hover, "c"}}, {{BatchKind::hovered, {"a", "b", "c"}}}},
      {"hovered then dropped",
       {{Report::hover, "a"}, {Report::hover, "b"}, {Report::dropped, "a"}, {Report::dropped, "b"}},
       {{BatchKind::hovered, {"a", "b"}}, {BatchKind::dropped, {"a", "b"}}}},
      {"a cancel separates hovers",
       {{Report::hover, "a"}, {Report::cancel, ""}, {Report::hover, "a"}},
       {{BatchKind::hovered, {"a"}}, {BatchKind::cancelled, {}}, {BatchKind::hovered, {"a"}}}},
      {"two cancels", {{Report::cancel, ""}, {Report::cancel, ""}}, {{BatchKind::cancelled, {}}, {BatchKind::cancelled, {}}}},
      {"a drop without hover", {{Report::dropped, "a"}}, {{BatchKind::dropped, {"a"}}}},
  };
  for (const Case& c : cases) {
    std::vector<FileDragBatch> batches;
    for (const Report& r : c.reports) {
      // The path of a cancel report is not read, and the batch it makes has an empty path list.
      if (r.what == Report::cancel) {
        file_drag::push_cancel(batches);
      } else {
        file_drag::push_path(batches, r.path, r.what == Report::dropped);
      }
    }
    // Pairs of kind and paths compare with ==, so one expectation covers the number of batches,
    // their order and their contents.
    std::vector<std::pair<BatchKind, std::vector<std::string>>> got;
    for (const FileDragBatch& b : batches) got.emplace_back(b.kind, b.paths);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// A drop zone that takes text files only and tells everything it hears.
el::Handlers text_zone(const TestWindow& w, bool refusal_handlers) {
  el::Handlers h;
  el::DropHandlers& d = h.drops.get_or_create();
  d.on_drop_files = el::DropHandlers::PathsHandler(
      [log = w.log](const el::HandlerStates&, const std::vector<std::string>& paths, el::Tx&) {
        log->push_back("files " + std::to_string(paths.size()));
      });
  // The filter judges one path at a time, which is how a mixed drop gets split: of a.txt, b.txt
  // and c.png the first two go to on_drop_files and the last to on_drop_rejected.
  d.accepts_file = decltype(d.accepts_file)([](const std::string& p) { return p.ends_with(".txt"); });
  d.on_drop_hover = w.logs_bool("hover");
  // These handlers decide who gets a wholly refused drop: with them the zone hears the refusal
  // itself, without them the files go on to the ancestor.
  if (refusal_handlers) {
    d.on_drop_rejected = el::DropHandlers::PathsHandler(
        [log = w.log](const el::HandlerStates&, const std::vector<std::string>& paths, el::Tx&) {
          log->push_back("rejected " + std::to_string(paths.size()));
        });
    d.on_drop_rejected_hover = w.logs_bool("rejected hover");
  }
  // The logged x is local to the zone: a pointer at 150 in the window, less the zone's left edge
  // at 100, gives "move 50". The suffix records that the transaction had a drop position while the
  // handler ran.
  d.on_drop_move = decltype(d.on_drop_move)([log = w.log](const el::HandlerStates&, el::Point local, el::Point, el::Tx& tx) {
    log->push_back("move " + std::to_string(static_cast<int>(local.x)) + (tx.input.drop_position ? " placed" : ""));
  });
  return h;
}

// No filter is set, so this handler also takes the c.png that the zone refuses. It has no hover
// handlers, which is why cases that end at the root log the drop alone.
el::Handlers catch_all(const TestWindow& w) {
  el::Handlers h;
  el::DropHandlers& d = h.drops.get_or_create();
  d.on_drop_files = el::DropHandlers::PathsHandler(
      [log = w.log](const el::HandlerStates&, const std::vector<std::string>& paths, el::Tx&) {
        log->push_back("root files " + std::to_string(paths.size()));
      });
  return h;
}

void install(TestWindow& w, bool refusal_handlers) {
  // Rects are left, top, right, bottom, and parent is an index into this list. The root is not a
  // region, yet drops that no zone takes still reach it.
  w.install({{.key = "root", .parent = std::nullopt, .rect = {0, 0, 400, 300}, .handlers = catch_all(w), .region = false},
             {.key = "root/zone", .parent = 0, .rect = {100, 100, 200, 200}, .handlers = text_zone(w, refusal_handlers)}});
}

TEST(FileDrop, DeliveryToTheTargetAndItsRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    // The point {400, 20} lies exactly on the root's right edge, which already counts as outside.
    el::Point at;
    bool refusal_handlers;
    std::vector<std::string> log;
    std::vector<std::string> traces;
  } cases[] = {
      {"two of three taken", {"a.txt", "b.txt", "c.png"}, {150, 150}, true,
       {"hover on", "move 50 placed", "hover off", "files 2", "rejected 1"},
       {"drop-hover:true:root/zone", "drop-move:root/zone", "drop-hover:false:root/zone", "drop-files:2:root/zone",
        "drop-rejected:1:root/zone"}},
      {"refused wholly with a refusal handler", {"c.png"}, {150, 150}, true,
       {"rejected hover on", "rejected hover off", "rejected 1"},
       {"drop-rejected-hover:true:root/zone", "drop-rejected-hover:false:root/zone", "drop-rejected:1:root/zone"}},
      {"refused wholly goes to the ancestor", {"c.png"}, {150, 150}, false, {"root files 1"}, {"drop-files:1:root"}},
      {"beside the zone goes to the content root", {"a.txt"}, {20, 20}, true, {"root files 1"}, {"drop-files:1:root"}},
      {"outside the window nobody", {"a.txt"}, {400, 20}, true, {}, {}},
      {"no paths nobody", {}, {150, 150}, true, {}, {}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install(w, c.refusal_handlers);
    // The hover is drained before the drop, so its enter and move are heard first; the drop then
    // ends the hover before it hands over the files.
    drop::hover_enter(w.state(), c.paths, c.at);
    w.drain();
    drop::drop_files(w.state(), c.paths, c.at);
    w.drain();
    EXPECT_EQ(w.take_log(), c.log) << c.name;
    EXPECT_EQ(w.take_traces(), c.traces) << c.name;
    // A drop ends the drag in every case, also when nobody took the files.
    EXPECT_FALSE(w.state().input.drop.active) << c.name;
  }
}

// A queued move stands for "the pointer moved" and holds no position of its own. The move to 160
// is queued, the one to 170 adds nothing, and the single call logs 170 - 100 = 70. Once the drain
// has emptied the queue, the move to 180 can be queued again.
TEST(FileDrop, MovesQueueOneMoveUntilDispatched) {
  TestWindow w;
  install(w, true);
  drop::hover_enter(w.state(), {"a.txt"}, el::Point{150, 150});
  w.drain();
  EXPECT_FALSE(drop::hover_move(w.state(), el::Point{150, 150})) << "no movement";
  EXPECT_TRUE(drop::hover_move(w.state(), el::Point{160, 150}));
  EXPECT_FALSE(drop::hover_move(w.state(), el::Point{170, 150})) << "one move is already queued";
  w.drain();
  EXPECT_TRUE(drop::hover_move(w.state(), el::Point{180, 150}));
  w.drain();
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"hover on", "move 50 placed", "move 70 placed", "move 80 placed"}))
      << "a move reads the latest position";
  // The move off the zone and the clear both happen before the drain, yet the zone hears one
  // "hover off". The first clear returns true because the drag is still on; the second finds
  // nothing to clear.
  EXPECT_TRUE(drop::hover_move(w.state(), el::Point{20, 20})) << "another target";
  EXPECT_TRUE(drop::hover_clear(w.state()));
  EXPECT_FALSE(drop::hover_clear(w.state()));
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"hover off"});
}

TEST(FileDrop, RemovedElementHearsItsLeaveThroughTheStoredHandler) {
  TestWindow w;
  install(w, true);
  drop::hover_enter(w.state(), {"a.txt"}, el::Point{150, 150});
  w.drain();
  // The new tree has neither the zone nor any drop handler, so the "hover off" below has to come
  // from the handler stored when the zone was entered.
  w.install({{.key = "root", .parent = std::nullopt, .rect = {0, 0, 400, 300}, .handlers = {}, .region = false}});
  drop::hover_clear(w.state());
  w.drain();
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"hover on", "move 50 placed", "hover off"}));
}

TEST(FileDrop, BatchesReachTheRuntime) {
  TestWindow w;
  install(w, true);
  std::vector<FileDragBatch> batches;
  file_drag::push_path(batches, "a.txt", false);
  file_drag::push_path(batches, "b.txt", false);
  file_drag::push_path(batches, "a.txt", true);
  file_drag::push_path(batches, "b.txt", true);
  // The four reports make two batches, hovered and dropped, and one call delivers both in order. A
  // single drain then shows the whole sequence from enter to files.
  file_drag::deliver(w.state(), std::move(batches), el::Point{150, 150});
  w.drain();
  EXPECT_EQ(w.take_log(), (std::vector<std::string>{"hover on", "move 50 placed", "hover off", "files 2"}));
}

}  // namespace
}  // namespace kelp::input
