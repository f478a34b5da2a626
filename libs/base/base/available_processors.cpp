/*
 * Asks the kernel for the calling thread's affinity mask and counts its processors; a failed call
 * gives none.
 */
#include "base/available_processors.h"

#include <sched.h>

namespace base {

std::optional<unsigned> available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  if (count <= 0) return std::nullopt;
  return static_cast<unsigned>(count);
}

}  // namespace base
