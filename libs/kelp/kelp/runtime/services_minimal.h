#pragma once
// The least behaviour of each service a frame calls, until the subsystem that
// owns it replaces it. Tests derive from them to watch a frame.

#include <utility>

#include "kelp/commit/flat_list.h"
#include "kelp/fields/caret.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

class MinimalCommit : public CommitService {
 public:
  void commit(Runtime& rt, Tx& tx) override {
    tx.dirty_keys.clear();
    ++rt.commit_count;
    ++rt.commit_generation;
    rt.needs_commit = false;
    rt.needs_relayout = false;
    rt.settle_pending = false;
    rt.rebind_nodes();
  }
  // Without a text phase the replaced text has no layout until the next commit.
  void layout_label(Runtime&, commit::FlatNode& node) override;
};

class MinimalPaint : public PaintService {
 public:
  bool paint(Runtime& rt, bool, double) override {
    rt.paint_lead = 0.0;
    return false;
  }
};

class MinimalInput : public InputService {
 public:
  bool interaction_step(Runtime&, InputEvent&, Tx&) override { return false; }
  void resolve_point_queries(Runtime&, Tx& tx) override { tx.point_queries.clear(); }
  void deliver_delayed_hover(Runtime& rt, const DelayedHover& hover) override {
    InputEvent e(EventKind::hover_change, hover.key);
    e.flag = hover.entered ? 1 : 0;
    rt.events.push(std::move(e));
  }
  std::optional<InputEvent> held_press_event(Runtime&, std::string_view) override { return std::nullopt; }
  std::optional<InputEvent> due_drag_repeat(Runtime&) override { return std::nullopt; }
  bool menu_over_press(Runtime&) override { return false; }
  void pointer_release(Runtime&) override {}
  void hover_update(Runtime&, int) override {}
  bool hover_ids_current(const Runtime&) override { return false; }
  void effects_apply(Runtime& rt, Tx& tx) override {
    for (InputEvent& e : tx.events) rt.events.push(std::move(e));
    tx.events.clear();
    if (!tx.requeue.empty()) {
      std::vector<QueuedEvent> front;
      front.reserve(tx.requeue.size());
      for (InputEvent& e : tx.requeue) front.push_back({.event = std::move(e), .stamp = input_stamp_slot()});
      tx.requeue.clear();
      rt.events.requeue_front(std::move(front));
    }
    rt.needs_commit |= std::exchange(tx.commit, false);
    rt.window_operations.merge(std::exchange(tx.window_operations, {}));
    if (!tx.urls.empty()) rt.open_urls(std::exchange(tx.urls, {}));
  }
  void open_url(Runtime& rt, const std::string& url) override { rt.opened_urls.push_back(url); }
};

class MinimalScroll : public ScrollService {
 public:
  void advance_followers(Runtime&, float) override {}
  void step(Runtime&, float) override {}
  void process_requests(Runtime&) override {}
  void clear_requests(Runtime&) override {}
  void reveal(Runtime&, const RevealRequest&, bool) override {}
  void sticky_layout(Runtime&, Tx& tx) override { tx.sticky_keys.clear(); }
  bool any_motion(const Runtime&) override { return false; }
  bool virtual_needs_rewindow(Runtime&, bool) override { return false; }
  void frame_requests(Runtime& rt, Tx& tx, bool) override {
    tx.reveals.clear();
    tx.scroll_to_ends.clear();
    tx.page_requests.clear();
    tx.scroll_to_keys.clear();
    rt.reveal_caret = false;
  }
};

class MinimalSelection : public SelectionService {
 public:
  void virtual_window_refresh(Runtime&) override {}
  std::vector<InputEvent> selectable_update(Runtime&) override { return {}; }
  void selection_collect_sync(Runtime&, const SelectionRequest&, bool) override {}
  bool sync_caret(Runtime& rt) override { return caret::sync_caret(rt); }
  void snapshot_texts(Runtime& rt, Tx& tx) override { rt.snapshot_texts(tx); }
};

class MinimalReads : public LayoutReadService {
 public:
  bool any_queued(const Runtime&) override { return false; }
  bool selection_moved(Runtime&) override { return false; }
  bool answer_queries(Runtime&) override { return false; }
  bool aspect_changed(Runtime&) override { return false; }
};

class MinimalTiming : public FrameTiming {
 public:
  bool telemetry_on() override { return false; }
  void frame_start(Runtime&, bool) override {}
  void record_reasons(Runtime&, std::uint16_t) override {}
  void frame_end(Runtime&, std::uint32_t, std::size_t) override {}
  void log_interaction(Runtime&, std::string_view) override {}
  void frame_log(Runtime&, TraceRecords&) override {}
};

}  // namespace kelp::runtime
