#pragma once
// The file dialog a handler asked for and the continuations that wait for
// answers, by dialog id.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/file_dialog_request.h"

namespace kelp::window_state {

// The window's one open dialog: the request's fields, without its callback,
// which waits under `id`.
struct OpenFileDialog {
  std::string title;
  std::vector<runtime::FileDialogFilter> filters;
  std::optional<std::filesystem::path> directory;
  std::optional<std::string> file_name;
  std::uint64_t id = 0;
  bool taken = false;  // the host took it to show it
  runtime::FileDialogKind kind = runtime::FileDialogKind::Open;
};

struct WaitingDialog {
  std::uint64_t id = 0;
  runtime::FileDialogDone continuation;
};

struct FileDialogState {
  std::optional<OpenFileDialog> open;
  std::vector<WaitingDialog> waiting;  // in arrival order
  std::uint64_t next_id = 0;           // the id of the last request
  bool overlay = false;                // an overlay's runtime never opens a dialog
};

}  // namespace kelp::window_state
