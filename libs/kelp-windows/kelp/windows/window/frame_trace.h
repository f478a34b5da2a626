#pragma once
// A trace of a window's real frames, written by the tooling: the window host
// opens it with its first drawn frame, on the wall clock, and hands it every
// frame it presents, until the trace says it has all the frames it wanted.
//
// Each frame goes to the screen under a present id. The host records, per id,
// the moment its present call returned (none when the present failed): that
// is the presentation feedback the trace's present-time log waits for.

#include <cstdint>
#include <functional>
#include <memory>

#include "kelp/present_time/log.h"
#include "kelp/windows/surface_stats.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

struct TraceOpening {
  float width = 0, height = 0;  // points
  double hz = 60;               // the display's refresh rate; 60 when it is not known
  float scale = 1;
  // The window surface's statistics, reported when the trace closes.
  std::shared_ptr<SurfaceShared> stats;
  present_time::Instant base;  // the trace's time origin: the first frame's start
  // Takes the presentation feedback that arrived since the last call.
  std::function<present_time::Feedback()> feedback;
};

// Milliseconds since the trace opened.
struct TracedFrame {
  double t_ms = 0;       // the frame's start
  double target_ms = 0;  // when it was meant to reach the screen
  double cpu_ms = 0;     // from its start to its present
  std::uint64_t present_id = 0;
  bool continuous = true;  // false after the window went idle between frames
};

class FrameTrace {
 public:
  virtual ~FrameTrace() = default;
  virtual void open(runtime::Runtime& rt, const TraceOpening& opening) = 0;
  // The trace ends the run after a number of frames: every frame is drawn until then.
  virtual bool limited() const = 0;
  // Writes the frame's line. True once the frame limit is reached: the trace
  // is then finished and closed, and the run ends.
  virtual bool frame(runtime::Runtime& rt, const TracedFrame& frame) = 0;
};

}  // namespace kelp::windows
