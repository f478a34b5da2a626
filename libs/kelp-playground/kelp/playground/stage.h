#pragma once
// The stage's turn in a frame: the staged scene's actions that are due, the
// application's tick on the staged state or a story's own frame step, and
// the keys they press on the story.

#include <vector>

#include "kelp/playground/live_session.h"

namespace kelp::playground::stage {

// Runs the due actions of the schedule (at most 64 in one call) and asks for
// a wake-up when the next one falls due; true when any ran.
bool view(StagedScene& scene, runtime::Tx& tx, std::vector<el::KeyEvent>& key_queue, double now);

}  // namespace kelp::playground::stage
