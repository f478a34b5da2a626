#pragma once
// The trace of a window's real frames (--native --trace): opened on the wall
// clock with the window's first drawn frame, with the window's frame
// statistics and the application's summary attached, one line per drawn
// frame whose present time the window's presentation feedback completes, and,
// after --frames N frames, finished with a 150 ms grace and closed (which
// prints the summary of the presents), ending the run. A line that cannot be written ends the run with exit
// status 2 and the file's reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelp/tooling/trace/trace_writer.h"
#include "kelp/windows/window/frame_trace.h"

namespace kelp::tooling::trace {

struct WindowTraceOptions {
  std::string path;
  bool trace_all = false;
  std::optional<std::uint64_t> frames;  // none: the trace runs as long as the window
  std::function<std::string()> app_summary;
};

class WindowTrace final : public windows::FrameTrace {
 public:
  explicit WindowTrace(WindowTraceOptions options) : options_(std::move(options)) {}

  void open(runtime::Runtime& rt, const windows::TraceOpening& opening) override;
  bool limited() const override { return options_.frames.has_value(); }
  bool frame(runtime::Runtime& rt, const windows::TracedFrame& frame) override;

 private:
  WindowTraceOptions options_;
  std::optional<TraceWriter> writer_;
  std::uint64_t written_ = 0;
};

}  // namespace kelp::tooling::trace
