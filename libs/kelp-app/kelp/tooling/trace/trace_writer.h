#pragma once
// An open motion-lint trace: the file with its header line, and what earlier
// frame lines wrote, so that each new line carries only what changed (new
// element names, changed states and scroll offsets, vanished elements). A
// window that traces its real frames may attach a present-time log, which
// holds lines back until their present times are known; the close then
// prints the summary of those presents.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "kelp/present_time/log.h"
#include "kelp/windows/surface_stats.h"
#include "kelp/tooling/trace/trace_file.h"
#include "kelp_motion/trace.h"

namespace kelp::tooling::trace {

// An element's state as last written: painted rect × 100, opacity × 1000,
// scene scalar × 100, the flags and, when displaced, the box × 100.
struct QuantState {
  std::array<std::int64_t, 6> values{};
  std::uint32_t flags = 0;
  std::array<std::int64_t, 4> box{};
  bool operator==(const QuantState&) const = default;
};

struct Declaration {
  std::string nm, cls, host;
  bool operator==(const Declaration&) const = default;
};

class TraceWriter {
 public:
  TraceWriter(TraceFile file, std::shared_ptr<kelp_motion::trace::Trace> motion_trace);
  TraceWriter(TraceWriter&&) noexcept = default;
  TraceWriter& operator=(TraceWriter&&) noexcept = default;
  // Closes the trace when the owner did not; errors are lost then.
  ~TraceWriter();

  // The id of a key path: the stored one, else the next (ids start at 1 and are never reused).
  std::uint32_t element_id(const std::string& path);
  // The window's frame statistics and the application's own summary, printed
  // ("kelp: frames ...", "kelp: app ...") when the trace closes; replaces
  // what was attached before.
  void attach_stats(std::shared_ptr<windows::SurfaceShared> stats, std::function<std::string()> app_summary);
  // Lines from now on wait in the log for their present times.
  void attach_present_log(present_time::PresentTimeLog log) { present_log_.emplace(std::move(log)); }
  // Writes a finished frame line (without its closing brace when a present
  // log completes it) with the frame's present bookkeeping.
  std::expected<void, std::string> write_line(std::string line, std::optional<std::uint64_t> present_id,
                                              bool continuous);
  // Waits up to `timeout` for outstanding present times, polling every 2 ms,
  // then writes every queued line.
  std::expected<void, std::string> finish(std::chrono::milliseconds timeout);
  // Prints the attached frame statistics, drains the present log (150 ms),
  // flushes the file and prints the present summary of a traced window; a
  // second call does nothing.
  std::expected<void, std::string> close();

  const std::string& path() const { return file_.path(); }

  // What earlier lines wrote.
  std::unordered_map<std::string, std::uint32_t> ids;
  std::unordered_map<std::uint32_t, Declaration> decls;
  std::unordered_map<std::uint32_t, QuantState> states;
  std::unordered_map<std::uint32_t, std::array<std::int64_t, 2>> scrolls;
  std::unordered_map<std::uint32_t, std::array<std::string, 2>> channel_names;
  // The scale and blur last sampled into an element's channels: an equal
  // value is not sampled again, the channel keeps it.
  std::unordered_map<std::uint32_t, std::array<float, 2>> channel_values;
  std::unordered_map<std::uint32_t, std::array<std::int64_t, 7>> retargets;
  bool trace_all = false;
  // The channels of every line, and what the traced window's scene records
  // between lines (the scene holds it only while this writer lives).
  std::shared_ptr<kelp_motion::trace::Trace> motion_trace;

 private:
  TraceFile file_;
  std::optional<present_time::PresentTimeLog> present_log_;
  std::shared_ptr<windows::SurfaceShared> stats_;
  std::function<std::string()> app_summary_;
  bool closed_ = false;
};

// Creates the file and writes its header line: the clock is "virtual" for a
// headless run and "wall" for a window's real frames. A file that cannot be
// created ends the process (exit status 2) with its path and the error.
TraceWriter write_header(const std::string& path, std::string_view clock, float width, float height, double hz,
                         float scale);

}  // namespace kelp::tooling::trace
