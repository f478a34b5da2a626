#pragma once
// Sampling one frame of a window's runtime into the motion recording: its elements, its
// activity, and a picture of its display list (made again only when the list changed).

#include <span>

#include "kelp/draw/instance.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::motion_gate {

MotionRecording make_recording(std::array<float, 2> viewport, double fps);

// Readies a runtime before its first recorded frame: its paint lists the icon glyphs it
// draws with an apron, which the pictures of the frames take at their true size.
void watch_runtime(runtime::Runtime& rt);

// Called once the frame has been built and painted; `instances` is its display list.
void sample_frame(MotionRecording& rec, runtime::Runtime& rt, bool animating,
                  std::span<const draw::Instance> instances);

// Stores the frame's picture at the frame just counted.
void push_raster(MotionRecording& rec, std::shared_ptr<const FrameRaster> raster);

}  // namespace kelp::motion_gate
