#pragma once
// Work that any thread posts to the application: a one-shot callable that the
// UI thread runs with the application's state and a fresh transaction. It
// answers whether it changed the state.

#include <functional>

#include "kelp/el/states.h"
#include "kelp/runtime/tx.h"

namespace kelp::windows {

// A message without captures fits the callable's own storage: posting it
// allocates nothing for the message itself.
using AppMessage = std::move_only_function<bool(const el::HandlerStates&, runtime::Tx&)>;

}  // namespace kelp::windows
