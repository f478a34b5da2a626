#pragma once
// The motion glue reads the runtime's flat node list itself: parents come
// before their children.

#include "kelp/commit/flat_list.h"

namespace kelp::runtime::motion {

using kelp::commit::FlatNode;

}  // namespace kelp::runtime::motion
