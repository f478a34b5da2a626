#pragma once
// The playground's step at the start of every commit: the focus bookkeeping,
// then the queued requests applied to the application's state before the
// view runs; a changed stage leaves nothing of the previous story behind.

namespace kelp::runtime {

class Runtime;

namespace playground {

// True when the stage changed.
bool commit_stage(Runtime& rt);

}  // namespace playground
}  // namespace kelp::runtime
