#pragma once
// The apply's view of a window runtime: the parts of the runtime it reads and
// writes, lent for one apply.

#include "kelp/commit/apply/apply_window.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::runtime::commit_driver {

// Refers to `rt`, which must outlive it; the values are read now.
commit::apply::ApplyWindow apply_window(runtime::Runtime& rt);

}  // namespace kelp::runtime::commit_driver
