#pragma once
// The interaction log and the key fallback on a window's runtime.

#include <functional>
#include <string>

#include "kelp/el/key.h"
#include "kelp/runtime/interaction/key_fallback.h"

namespace kelp::runtime {

class Runtime;

// Input paths write their trace lines while this holds.
bool interaction_tracing(const Runtime& rt);

// Appends a line while a tooling trace takes the log.
void log_interaction(Runtime& rt, std::string line);

// The last stage of keyboard dispatch on the runtime (its hook, focused
// element and log). `key_up` delivers a modifier release nobody took.
bool key_fallback(Runtime& rt, const el::KeyEvent& event, el::Tx& tx, interaction::KeyMarks& marks,
                  const std::function<bool(const el::KeyEvent&, el::Tx&)>& key_up = nullptr);

}  // namespace kelp::runtime
