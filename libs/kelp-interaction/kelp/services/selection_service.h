#pragma once
// The selection as the frame and the commit ask for it: its upkeep after a
// commit, handlers' selection requests and the change notices after the
// input step.

#include <memory>

#include "kelp/runtime/services.h"

namespace kelp::services {

// The selection's upkeep after each commit: it follows its texts into the new
// nodes or ends. The commit driver calls it once the new nodes are installed.
void check_commit(window_state::WindowState& rt);

std::unique_ptr<runtime::SelectionService> selection_service();

}  // namespace kelp::services
