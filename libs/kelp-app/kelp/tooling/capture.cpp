/*
 * Decides from a frame's index which outputs of a headless run want it, and names the dumped
 * files.
 */
#include "kelp/tooling/capture.h"

#include <cstdio>

namespace kelp::tooling::headless {

FrameCapture capture_of(const FramePlan& plan, const ToolingArgs& options, std::uint64_t index) {
  // The lower bound is tested first, so the unsigned subtraction cannot wrap for an index before
  // the start.
  const bool in_range = index >= plan.start_frame && index - plan.start_frame < plan.frames;
  const bool every = in_range && (index - plan.start_frame) % options.every == 0;
  // The snapshot ignores the captured range: its frame may lie outside it.
  return {.index = index,
          .dump = every && (options.out || options.strip),
          .video = in_range && options.video.has_value(),
          .snap = options.snap && index == plan.at_frame};
}

std::string frame_file_name(std::uint64_t offset) {
  char name[40];
  std::snprintf(name, sizeof name, "frame_%04llu.png", static_cast<unsigned long long>(offset));
  return name;
}

}  // namespace kelp::tooling::headless
