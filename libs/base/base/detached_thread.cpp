/*
 * Moves the job into a detached thread's closure; the catch covers a failed start, not exceptions
 * from the job.
 */
#include "base/detached_thread.h"

#include <system_error>
#include <thread>

#include "base/fatal.h"

namespace base {

void spawn_detached(std::move_only_function<void()> body) {
  try {
    std::thread([body = std::move(body)]() mutable { body(); }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace base
