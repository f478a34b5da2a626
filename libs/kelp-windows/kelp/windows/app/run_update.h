#pragma once
// Running one message of an inbox against a window's runtime: the message
// gets the runtime's application state and a fresh transaction; when it
// changed the state or left a request, the transaction's effects reach the
// runtime, its changes join the next commit, and the answer is true.

#include "kelp/windows/app/app_message.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows {

bool run_update(runtime::Runtime& rt, AppMessage& message);

}  // namespace kelp::windows
