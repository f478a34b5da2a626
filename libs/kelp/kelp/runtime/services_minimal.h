#pragma once
// The least behaviour of each service a frame calls, until the subsystem that
// owns it replaces it. Tests derive from them to watch a frame.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/runtime/services.h"
#include "kelp/services/minimal_window.h"

namespace kelp::runtime {

class MinimalCommit : public CommitService {
 public:
  void commit(Runtime& rt, Tx& tx) override;
  // Without a text phase the replaced text has no layout until the next commit.
  void layout_label(Runtime&, commit::FlatNode& node) override;
};

class MinimalPaint : public PaintService {
 public:
  bool paint(Runtime& rt, bool, double) override;
};

class MinimalScroll : public ScrollService {
 public:
  void advance_followers(Runtime&, float) override {}
  void step(Runtime&, float) override {}
  void process_requests(Runtime&) override {}
  void clear_requests(window_state::WindowState&) override {}
  void reveal(Runtime&, const RevealRequest&, bool) override {}
  void capture_anchors(Runtime&, Tx& tx) override { tx.keep_in_place.clear(); }
  bool any_motion(const window_state::WindowState&) override { return false; }
  bool virtual_needs_rewindow(Runtime&, bool) override { return false; }
  void frame_requests(Runtime& rt, Tx& tx, bool) override;
};

class MinimalReads : public LayoutReadService {
 public:
  bool any_queued(const Runtime&) override { return false; }
  bool selection_moved(Runtime&) override { return false; }
  bool answer_queries(Runtime&) override { return false; }
  bool aspect_changed(Runtime&) override { return false; }
  bool collect_changes(Runtime&, bool, bool) override { return false; }
  bool set_window_origin(Runtime&, float, float) override { return false; }
};

class MinimalTiming : public FrameTiming {
 public:
  bool telemetry_on() override { return false; }
  void frame_start(Runtime&, bool) override {}
  void record_reasons(Runtime&, std::uint16_t) override {}
  void frame_end(Runtime&, std::uint32_t, std::size_t) override {}
  void log_interaction(window_state::WindowState&, std::string_view) override {}
  void frame_log(Runtime&, TraceRecords&) override {}
  void interaction_checkpoint(Runtime&) override {}
};

}  // namespace kelp::runtime
