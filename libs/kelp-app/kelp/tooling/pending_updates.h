#pragma once
// What the application posted through its handle during a headless run: the
// update messages, run against the window's runtime as the window host's pump
// runs them.

#include "kelp/native_menu/native_menu.h"
#include "kelp/windows/app/app_handle.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

// Runs the queued messages in posting order, each with a fresh transaction
// whose requests reach the runtime; `menu`, when given, publishes the menu
// bar again after each message that changed it.
void run_pending_updates(runtime::Runtime& rt, const windows::AppHandle& handle,
                         native_menu::NativeMenu* menu = nullptr);

}  // namespace kelp::tooling::headless
