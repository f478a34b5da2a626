#pragma once
// The key dispatch stages of a window that hosts the component playground:
// its toggle shortcut and key gate, its own keys (the filter field, the
// story slots and the playground's key handler) and the last-word Escape.
// Each is a no-op without a live playground.

#include "kelp/keys/turn.h"

namespace kelp::keys {

// The toggle shortcut (also while the playground is closed), then the key
// gate that gives the key to the window's key handler for the story.
bool playground_shortcut_and_gate(KeyTurn& t);

// The window's key handler stays away from keys while the gate holds.
bool playground_gate_holds(window_state::WindowState& rt);

// While the playground is open: the filter field's keys, the story slots and
// the playground's key handler, whose answer the dispatch carries out.
bool playground_keys(KeyTurn& t);

// Escape with no modifier but Super, while the playground is open: leaves
// the stage or the side column, else closes the playground.
bool playground_escape(KeyTurn& t);

}  // namespace kelp::keys
