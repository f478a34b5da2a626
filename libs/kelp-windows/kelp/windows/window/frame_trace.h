#pragma once
// A trace of a window's real frames, written by the tooling: the window host
// opens it with its first drawn frame, on the wall clock, and hands it every
// frame it presents, until the trace says it has all the frames it wanted.

#include <memory>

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
};

// Milliseconds since the trace opened.
struct TracedFrame {
  double t_ms = 0;       // the frame's start
  double target_ms = 0;  // when it went to the screen
  double cpu_ms = 0;     // from its start to its present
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
