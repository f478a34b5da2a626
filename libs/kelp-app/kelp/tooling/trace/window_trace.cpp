/*
 * Turns a window's frame callbacks into calls on a TraceWriter: open() creates the writer and ties
 * it to the runtime, and frame() adds a line and returns true on the call that ends the run. The
 * optional writer is the state they share: while it is empty, before open() or after the last
 * frame, frame() returns false and writes nothing.
 */
#include "kelp/tooling/trace/window_trace.h"

#include <chrono>

#include "kelp/runtime/reads/trace_reads.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/trace/frame_line.h"

namespace kelp::tooling::trace {
namespace {

constexpr std::chrono::milliseconds kGrace{150};

void or_exit(const std::expected<void, std::string>& done) {
  if (!done) exit_with_message(done.error());
}

}  // namespace

void WindowTrace::open(runtime::Runtime& rt, const windows::TraceOpening& opening) {
  writer_.emplace(write_header(options_.path, "wall", opening.width, opening.height, opening.hz, opening.scale));
  writer_->trace_all = options_.trace_all;
  writer_->attach_stats(opening.stats, options_.app_summary);
  if (opening.feedback) writer_->attach_present_log(present_time::PresentTimeLog(opening.base, opening.feedback));
  trace_window(*writer_, rt);
  runtime::trace_reads::count_retargets(rt);
  runtime::trace_reads::keep_warnings(rt);
}

bool WindowTrace::frame(runtime::Runtime& rt, const windows::TracedFrame& frame) {
  if (!writer_) return false;
  or_exit(write_frame(*writer_, rt,
                      {.target_ms = frame.target_ms, .present_id = frame.present_id, .continuous = frame.continuous},
                      frame.t_ms, frame.cpu_ms));
  ++written_;
  // The count already includes this frame: with a limit of 5 the fifth call goes on to finish.
  if (!options_.frames || written_ < *options_.frames) return false;
  or_exit(writer_->finish(kGrace));
  or_exit(writer_->close());
  writer_.reset();
  return true;
}

}  // namespace kelp::tooling::trace
