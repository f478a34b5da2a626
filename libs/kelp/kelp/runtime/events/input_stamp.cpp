/*
 * Gives each thread its own mutable InputStamp, created on that thread's first call.
 */
#include "kelp/runtime/events/input_stamp.h"

namespace kelp::runtime {

InputStamp& input_stamp_slot() {
  thread_local InputStamp slot;
  return slot;
}

}  // namespace kelp::runtime
