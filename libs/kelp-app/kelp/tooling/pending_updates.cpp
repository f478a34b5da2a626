#include "kelp/tooling/pending_updates.h"

#include "kelp/windows/app/run_update.h"

namespace kelp::tooling::headless {

void run_pending_updates(runtime::Runtime& rt, const windows::AppHandle& handle, native_menu::NativeMenu* menu) {
  // Taken in one lock and run without it: a message may post again, and what
  // it posts waits for the next frame. Each may change the menu bar.
  for (windows::AppMessage& message : handle.shared().take_messages()) {
    static_cast<void>(windows::run_update(rt, message));
    if (menu) menu->sync();
  }
}

}  // namespace kelp::tooling::headless
