#pragma once
// The elements of a window's runtime as the motion recording takes them: its element
// snapshots with the motion state the checks read.

#include <vector>

#include "kelp/motion_gate/record/element_record.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::motion_gate {

std::vector<ElementRecord> runtime_elements(const runtime::Runtime& rt);

}  // namespace kelp::motion_gate
