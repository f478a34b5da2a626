/*
 * Holds one process-wide flag, false at the start; marking it again changes nothing, and threads
 * may share it.
 */
#include "kelp/runtime/interactive_run.h"

#include <atomic>

namespace kelp::runtime {

namespace {
std::atomic<bool> interactive{false};
}  // namespace

void mark_interactive_run() { interactive.store(true, std::memory_order_release); }
bool interactive_run() { return interactive.load(std::memory_order_acquire); }

}  // namespace kelp::runtime
