// The runtime's interaction checkpoint: its timing service closes and exports
// what it measured, so that the next scripted step is measured from now.
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

void Runtime::interaction_checkpoint() { services.timing->interaction_checkpoint(*this); }

}  // namespace kelp::runtime
