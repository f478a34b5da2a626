#pragma once
// What a headless run writes of its window besides pixels: the motion-lint
// trace, one line per stepped frame, and the element tree at the run's at
// frame. A file that cannot be written ends the run with its path and error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "json/value.h"
#include "kelp/tooling/tooling_args.h"
#include "kelp/tooling/trace/trace_writer.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::trace {

struct RunView {
  float width = 0, height = 0, scale = 1;  // points, device pixels per point
  double fps = 60;
};

class RunOutputs {
 public:
  // Opens the trace file with its header when the options ask for one; the
  // trace then takes the runtime's interaction log.
  RunOutputs(const ToolingArgs& options, const RunView& view, runtime::Runtime& rt);

  // After frame `index` at `seconds` was drawn, its CPU time `cpu_ms`; the
  // tree is written at the at frame.
  std::expected<void, std::string> frame(runtime::Runtime& rt, std::uint64_t index, double seconds, double cpu_ms,
                                         std::uint64_t at_frame);
  // Everything the trace still holds reaches its file.
  std::expected<void, std::string> close();
  // The latest answer to a placement the application asked for; the tree
  // carries it as "placed".
  void set_placed(json::Value answer) { placed_ = std::move(answer); }

 private:
  std::optional<TraceWriter> trace_;
  std::optional<std::string> tree_;
  std::optional<json::Value> placed_;
};

// A tree document written whole, indented, to `path`.
std::expected<void, std::string> save_tree(const std::string& path, const json::Value& tree);

}  // namespace kelp::tooling::trace
