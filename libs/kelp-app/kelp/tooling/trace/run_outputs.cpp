/*
 * Drives the trace and tree files of a headless run from one object. The constructor prepares the
 * runtime and opens the trace, frame adds a trace line on each call and saves the tree when the
 * index matches, and close ends the trace. A failed trace write returns at once, before the tree
 * is looked at.
 */
#include "kelp/tooling/trace/run_outputs.h"

#include "kelp/runtime/reads/trace_reads.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/trace/frame_line.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp/tooling/trace/tree.h"

namespace kelp::tooling::trace {

RunOutputs::RunOutputs(const ToolingArgs& options, const RunView& view, runtime::Runtime& rt) : tree_(options.tree) {
  // Done for either output, hence ahead of the return taken without a trace.
  if (options.tree || options.trace) runtime::trace_reads::keep_warnings(rt);
  if (!options.trace) return;
  runtime::trace_reads::count_retargets(rt);
  trace_.emplace(write_header(*options.trace, "virtual", view.width, view.height, view.fps, view.scale));
  trace_->trace_all = options.trace_all;
  trace_window(*trace_, rt);
}

std::expected<void, std::string> RunOutputs::frame(runtime::Runtime& rt, std::uint64_t index, double seconds,
                                                   double cpu_ms, std::uint64_t at_frame) {
  if (trace_)
    if (auto written = write_frame(*trace_, rt, {}, seconds * 1000.0, cpu_ms); !written) return written;
  if (!tree_ || index != at_frame) return {};
  json::Value tree = write_tree(rt, seconds);
  if (json::Value::Object* o = tree.as_object(); o && placed_) (*o)["placed"] = *placed_;
  return save_tree(*tree_, tree);
}

std::expected<void, std::string> RunOutputs::close() { return trace_ ? trace_->close() : std::expected<void, std::string>{}; }

std::expected<void, std::string> save_tree(const std::string& path, const json::Value& tree) {
  std::string text;
  write_pretty(text, tree);
  text += '\n';
  std::expected<TraceFile, std::string> file = TraceFile::create(path);
  if (!file) return std::unexpected(file.error());
  if (auto written = file->write(text); !written) return written;
  // The flush result counts too, since buffered text may fail only when it leaves the buffer.
  return file->flush();
}

}  // namespace kelp::tooling::trace
