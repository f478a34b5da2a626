#pragma once
// A file dialog a handler asks for. It travels in the handler's transaction
// inside a shared cell, so that whoever applies the transaction takes it out
// exactly once; its callback later hears the answer, a refusal included.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/runtime/file_dialog_types.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {

// Called once with the handler's states, the answer and a fresh transaction.
using FileDialogDone = std::move_only_function<void(const el::HandlerStates&, const FileDialogResult&, Tx&)>;

struct FileDialogRequest {
  std::string title;
  std::vector<FileDialogFilter> filters;
  std::optional<std::filesystem::path> directory;  // where the dialog starts
  std::optional<std::string> file_name;            // a suggested name
  FileDialogDone on_done;
  FileDialogKind kind = FileDialogKind::Open;
};

// Emptied when the request is taken; a taken cell is skipped.
struct FileDialogSlot {
  std::optional<FileDialogRequest> request;
};

}  // namespace kelp::runtime
