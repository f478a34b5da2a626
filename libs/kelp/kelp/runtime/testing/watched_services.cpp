/*
 * Records what a frame asks of its services by wrapping the minimal ones in subclasses that write
 * to one shared `FrameWatch`. Entries from different services land in the same log, so their
 * relative order can be read from it. Some methods then forward to the minimal behaviour, while
 * others only log or answer from the flags and callbacks of the watch. The services hold the watch
 * by reference, so it has to outlive them and may be changed between frames to steer the next
 * answers.
 */
#include "kelp/runtime/testing/watched_services.h"

#include <string>
#include <utility>

#include "kelp/runtime/runtime.h"

namespace kelp::runtime::testing {

namespace {

class Commit final : public MinimalCommit {
 public:
  explicit Commit(FrameWatch& w) : w_(w) {}
  void commit(Runtime& rt, Tx& tx) override {
    w_.log.push_back("commit");
    // Copied before the minimal commit runs, so the entry holds the reasons as the commit found
    // them.
    w_.commit_reasons.push_back(rt.commit_reasons);
    MinimalCommit::commit(rt, tx);
  }

 private:
  FrameWatch& w_;
};

class Paint final : public MinimalPaint {
 public:
  explicit Paint(FrameWatch& w) : w_(w) {}
  bool paint(Runtime& rt, bool instant, double dt) override {
    w_.log.push_back("paint");
    w_.paint_clocks.push_back(rt.clock);
    MinimalPaint::paint(rt, instant, dt);
    // The minimal paint still does its work, but its answer is dropped: the watch alone decides
    // whether paint reports running animations.
    return w_.animations;
  }

 private:
  FrameWatch& w_;
};

class Input final : public services::MinimalInput {
 public:
  explicit Input(FrameWatch& w) : w_(w) {}
  bool interaction_step(window_state::WindowState&, InputEvent& e, Tx&) override {
    const std::string kind = std::to_string(static_cast<int>(e.kind));
    w_.log.push_back("route " + kind);
    // The paint count places the event among the sub-frames: kind 3 routed after two paints is
    // written as "3@2", and before the first paint as "3@0".
    w_.routed.push_back(kind + "@" + std::to_string(w_.paint_clocks.size()));
    // The test for an unset function comes first because calling an empty `std::function` throws.
    return w_.handler_changes && w_.handler_changes(e);
  }
  void effects_apply(window_state::WindowState& rt, Tx& tx) override {
    w_.log.push_back("effects");
    services::MinimalInput::effects_apply(rt, tx);
  }
  void hover_update(window_state::WindowState&, HoverUpdate mode) override {
    w_.log.push_back("hover " + std::to_string(std::to_underlying(mode)));
  }

 private:
  FrameWatch& w_;
};

class Scroll final : public MinimalScroll {
 public:
  explicit Scroll(FrameWatch& w) : w_(w) {}
  void step(Runtime&, float) override { w_.log.push_back("scroll step"); }
  void process_requests(Runtime&) override { w_.log.push_back("scroll requests"); }
  void capture_anchors(Runtime& rt, Tx& tx) override {
    w_.log.push_back("sticky");
    MinimalScroll::capture_anchors(rt, tx);
  }
  // This query and the next leave no log entry, so a test that compares the whole log does not
  // depend on how often they are asked.
  bool any_motion(const window_state::WindowState&) override { return w_.scroll_motion; }
  bool virtual_needs_rewindow(Runtime&, bool builder_only) override {
    return builder_only ? w_.builder_rewindow : w_.rewindow;
  }
  void frame_requests(Runtime& rt, Tx& tx, bool hover_call_seen) override {
    w_.log.push_back("frame scroll requests");
    MinimalScroll::frame_requests(rt, tx, hover_call_seen);
  }

 private:
  FrameWatch& w_;
};

class Selection final : public services::MinimalSelection {
 public:
  explicit Selection(FrameWatch& w) : w_(w) {}
  bool virtual_window_refresh(window_state::WindowState&) override {
    w_.log.push_back("virtual windows");
    return false;
  }
  std::vector<InputEvent> selectable_update(window_state::WindowState&) override {
    w_.log.push_back("selection");
    return {};
  }

 private:
  FrameWatch& w_;
};

class Reads final : public MinimalReads {
 public:
  explicit Reads(FrameWatch& w) : w_(w) {}
  bool any_queued(const Runtime&) override { return w_.reads_queued; }
  bool answer_queries(Runtime&) override {
    w_.log.push_back("answer reads");
    return w_.answer_reads && w_.answer_reads();
  }

 private:
  FrameWatch& w_;
};

}  // namespace

Services watched_services(FrameWatch& watch) {
  return Services{
      .commit = std::make_unique<Commit>(watch),
      .paint = std::make_unique<Paint>(watch),
      .input = std::make_unique<Input>(watch),
      .scroll = std::make_unique<Scroll>(watch),
      .selection = std::make_unique<Selection>(watch),
      .reads = std::make_unique<Reads>(watch),
      .timing = std::make_unique<MinimalTiming>(),
  };
}

}  // namespace kelp::runtime::testing
