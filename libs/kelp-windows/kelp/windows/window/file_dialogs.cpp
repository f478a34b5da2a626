// The window's file dialogs: the runtime's open dialog is taken and started
// on the dialog back end while the window shows, the back end's answer is
// reported under the dialog's id, a dialog asked for while the window
// cannot show is refused, and a window that goes away cancels what is open.

#include <utility>

#include "kelp/input/file_dialog/backend.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

void WindowHost::open_file_dialog() {
  if (!window_ || !visible_ || native_dialog_) return;
  std::optional<input::file_dialog::TakenDialog> taken = input::file_dialog::take_request(*runtime_);
  if (!taken) return;
  const std::uint64_t id = taken->id;
  native_dialog_ = NativeFileDialog{.id = id, .pending = input::file_dialog::unsupported(std::move(*taken))};
  poll_file_dialog();
}

bool WindowHost::poll_file_dialog() {
  if (!native_dialog_) return false;
  std::optional<runtime::FileDialogResult> answer = native_dialog_->pending->poll();
  if (!answer) return false;
  const std::uint64_t id = native_dialog_->id;
  native_dialog_.reset();
  input::file_dialog::deliver(*runtime_, id, std::move(*answer));
  if (window_ && visible_ && glue::pending_work(*runtime_)) request_redraw();
  return true;
}

void WindowHost::refuse_hidden_dialog() {
  if (window_ && (visible_ || show_pending_)) return;
  input::file_dialog::fail(*runtime_, input::file_dialog::kHiddenWindow);
}

void WindowHost::drop_file_dialogs() {
  native_dialog_.reset();
  input::file_dialog::pump(*runtime_);
}

}  // namespace kelp::windows
