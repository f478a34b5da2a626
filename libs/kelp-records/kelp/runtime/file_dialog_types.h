#pragma once
// The parts of a file dialog request that the handler transaction names
// before it is complete: kinds, filters, the answer and the shared cell the
// request travels in. The request itself is in file_dialog_request.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelp::runtime {

enum class FileDialogKind : std::uint8_t { Open = 0, Save = 1, Folder = 2 };

struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;
  bool operator==(const FileDialogFilter&) const = default;
};

enum class FileDialogResultKind : std::uint8_t { chosen = 0, error = 1 };

// Kind `chosen` with a text: the path; without: the user cancelled. Kind
// `error`: the text is the message, a lower-case phrase.
struct FileDialogResult {
  FileDialogResultKind kind = FileDialogResultKind::chosen;
  std::optional<std::string> text;
  bool operator==(const FileDialogResult&) const = default;
};

struct FileDialogRequest;
struct FileDialogSlot;
// The shared cell a request travels in (see file_dialog_request.h).
using FileDialogCell = std::shared_ptr<FileDialogSlot>;

}  // namespace kelp::runtime
