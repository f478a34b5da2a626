#pragma once
// Which outputs a frame of a headless run feeds, and the file names of its
// dumped frames.

#include <cstdint>
#include <string>

#include "kelp/tooling/frame_plan.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::headless {

struct FrameCapture {
  std::uint64_t index = 0;
  bool dump = false;   // --out and --strip
  bool video = false;  // --video
  bool snap = false;   // --snap
  bool any() const { return dump || video || snap; }
  bool operator==(const FrameCapture&) const = default;
};

FrameCapture capture_of(const FramePlan& plan, const ToolingArgs& options, std::uint64_t index);

// "frame_0007.png": the frame's offset from the first captured frame, four
// digits at least.
std::string frame_file_name(std::uint64_t offset);

}  // namespace kelp::tooling::headless
