#pragma once
// Whether a transaction asks the runtime for anything: an update that left a
// request counts as a change even when it says it changed nothing.

#include "kelp/runtime/tx.h"

namespace kelp::windows {

bool requests_left(const runtime::Tx& tx);

}  // namespace kelp::windows
