/*
 * Holds one process-wide flag that starts false; the release store pairs with the acquire load
 * across threads.
 */
#include "kelp/runtime/windowed_run_flag.h"

#include <atomic>

namespace kelp::runtime {

namespace {
std::atomic<bool> windowed{false};
}  // namespace

void set_windowed_run_flag() { windowed.store(true, std::memory_order_release); }
bool windowed_run_flag() { return windowed.load(std::memory_order_acquire); }

}  // namespace kelp::runtime
