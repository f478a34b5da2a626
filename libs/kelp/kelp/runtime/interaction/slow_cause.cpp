/*
 * Turns a slow cause into the fixed word it is exported under; a value outside the enum reads as
 * "cpu".
 */
#include "kelp/runtime/interaction/slow_cause.h"

namespace kelp::runtime::interaction {

std::string_view text_of(SlowCause cause) {
  switch (cause) {
    case SlowCause::cpu: return "cpu";
    case SlowCause::blocked: return "blocked";
    case SlowCause::scheduler_wait: return "scheduler_wait";
    case SlowCause::queued: return "queued";
  }
  return "cpu";
}

}  // namespace kelp::runtime::interaction
