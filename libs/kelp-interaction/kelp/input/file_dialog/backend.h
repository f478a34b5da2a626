#pragma once
// The dialog back end the window host starts a taken file dialog with. It
// answers later: the host polls the pending dialog on the UI thread and
// reports its answer under the dialog's id.

#include <memory>
#include <optional>

#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/runtime/file_dialog_types.h"

namespace kelp::input::file_dialog {

inline constexpr const char* kNoNativeDialogs = "file dialogs need Kelp's native-file-dialog feature";

class PendingDialog {
 public:
  virtual ~PendingDialog() = default;
  // The answer once there is one: a path, a cancel or an error.
  virtual std::optional<runtime::FileDialogResult> poll() = 0;
};

// This build shows no platform dialog: the answer is ready at once, an error
// saying so.
std::unique_ptr<PendingDialog> unsupported(TakenDialog dialog);

}  // namespace kelp::input::file_dialog
