#pragma once
// The paint pass's frame on the rewind tape: every keyed or named node the
// build drew, with its drawn rectangle and its opacity.

#include <array>
#include <span>

#include "kelp/commit/flat_node.h"
#include "kelp/paint/build/build.h"
#include "kelp/rewind/tape.h"

namespace kelp::paint::feed {

// Records one painted frame into `tape` under its lock; nothing while the tape
// is paused.
void record_tape_frame(rewind::SharedTape& tape, std::span<const commit::FlatNode> nodes,
                       const build::PaintTables& tables, double time, std::array<float, 2> viewport);

}  // namespace kelp::paint::feed
