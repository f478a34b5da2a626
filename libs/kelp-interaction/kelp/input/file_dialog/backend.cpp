/*
 * Provides a pending dialog whose answer, an error, exists from the start, so a host can poll it
 * like any other.
 */
#include "kelp/input/file_dialog/backend.h"

#include <utility>

namespace kelp::input::file_dialog {
namespace {

class AnsweredDialog final : public PendingDialog {
 public:
  explicit AnsweredDialog(runtime::FileDialogResult answer) : answer_(std::move(answer)) {}
  // Hands the answer over once: the first poll empties answer_, and later polls return none.
  std::optional<runtime::FileDialogResult> poll() override { return std::exchange(answer_, std::nullopt); }

 private:
  std::optional<runtime::FileDialogResult> answer_;
};

}  // namespace

std::unique_ptr<PendingDialog> unsupported(TakenDialog dialog) {
  // Nothing shows the dialog: its texts are released with the argument.
  static_cast<void>(dialog);
  return std::make_unique<AnsweredDialog>(
      runtime::FileDialogResult{.kind = runtime::FileDialogResultKind::error, .text = kNoNativeDialogs});
}

}  // namespace kelp::input::file_dialog
