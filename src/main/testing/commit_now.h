#pragma once
// A commit of the window's state as it is now, for tests that change the state
// themselves (as typing would) between frames: the window's commit with a fresh
// transaction, then a scroll step of 0, which runs the scroll requests while
// virtual lists take their new rows.

#include "kelp/runtime/runtime.h"

namespace talvo::main::testing {

inline void commit_now(kelp::runtime::Runtime& rt) {
  kelp::runtime::Tx fresh;
  rt.services.commit->commit(rt, fresh);
  rt.services.scroll->step(rt, 0.0f);
}

}  // namespace talvo::main::testing
