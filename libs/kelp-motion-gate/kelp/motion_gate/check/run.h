#pragma once
// The check pass: reads a recording and returns its findings, filtered and sorted by frame
// and kind.

#include <vector>

#include "kelp/motion_gate/defects.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check {

std::vector<Finding> run(const MotionRecording& rec);

}  // namespace kelp::motion_gate::check
