#pragma once
// The selection as the frame asks for it: handlers' selection requests and
// the change notices after the input step.

#include <memory>

#include "kelp/runtime/services.h"

namespace kelp::selection {

std::unique_ptr<runtime::SelectionService> selection_service();

}  // namespace kelp::selection
