#pragma once
// What the application posted through its handle during a headless run: the
// update messages, run against the window's runtime as the window host's pump
// runs them.

#include "kelp/windows/app/app_handle.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

// Runs the queued messages in posting order, each with a fresh transaction
// whose requests reach the runtime.
void run_pending_updates(runtime::Runtime& rt, const windows::AppHandle& handle);

}  // namespace kelp::tooling::headless
