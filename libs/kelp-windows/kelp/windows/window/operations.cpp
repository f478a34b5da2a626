// The window operations a view's handlers ask for: they wait in the runtime
// until the host's next synchronisation, which carries them out on a window
// that exists and shows, and forgets them either way.

#include <algorithm>
#include <utility>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {

void WindowHost::apply_window_operations() {
  const runtime::WindowOperations asked = std::exchange(runtime_->window_operations, {});
  if (asked.minimize) minimize_request_ = true;
  // A close asked by a handler goes the road of a close from the platform.
  const ShellAction close = asked.close == runtime::CloseRequest::exit    ? ShellAction::exit
                            : asked.close == runtime::CloseRequest::close ? ShellAction::close
                                                                          : ShellAction::none;
  shell_action_ = std::max(shell_action_, close);
  if (!window_ || !visible_) return;
  if (asked.toggle_maximize) window_->set_maximized(!window_->is_maximized());
  if (asked.toggle_fullscreen) window_->set_fullscreen(!window_->is_fullscreen());
}

}  // namespace kelp::windows
