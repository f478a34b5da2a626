#pragma once
// The selection as the frame asks for it: the check of the selection against
// each new commit, and the change notices after the input step.

#include <memory>

#include "kelp/runtime/services.h"

namespace kelp::selection {

// Drops the selection when the last commit changed what it covers; runs once
// per commit generation.
void check_commit(runtime::Runtime& rt);

std::unique_ptr<runtime::SelectionService> selection_service();

}  // namespace kelp::selection
