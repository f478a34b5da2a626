#pragma once
// The input side of file dialogs: a handler's request becomes the window's
// one open dialog or is refused, the window host takes the open dialog to
// show it, answers come back as queued events, and each answer reaches the
// continuation of the handler that asked. Every request is answered exactly
// once, a refused one included. Only a main window has dialogs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/tx.h"
#include "kelp/window_state/dialog_state.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::file_dialog {

inline constexpr const char* kNoDialogOpen = "no file dialog is open";
inline constexpr const char* kHiddenWindow = "cannot open a file dialog while the window is hidden";
inline constexpr const char* kBusy = "a file dialog is already open";
inline constexpr const char* kOverlay = "overlays cannot open file dialogs";
inline constexpr int kPumpPasses = 64;

// Gives the request the next id and keeps its continuation; it becomes the
// open dialog, or, on an overlay or while a dialog is open, its refusal is
// queued at once.
void accept(window_state::WindowState& rt, runtime::FileDialogRequest request);

// What the host needs to show the open dialog.
struct TakenDialog {
  std::string title;
  std::vector<runtime::FileDialogFilter> filters;
  std::optional<std::filesystem::path> directory;
  std::optional<std::string> file_name;
  std::uint64_t id = 0;
  runtime::FileDialogKind kind = runtime::FileDialogKind::Open;
};
// The open dialog for the host to show; a second call answers none.
std::optional<TakenDialog> take_request(window_state::WindowState& rt);
void deliver(window_state::WindowState& rt, std::uint64_t id, runtime::FileDialogResult answer);
// Answers an open dialog no host took yet with an error.
void fail(window_state::WindowState& rt, std::string message);
// The headless runner's answer; the error text when no dialog is open.
std::optional<std::string> script_answer(window_state::WindowState& rt, std::optional<std::string> path);
bool resolve(window_state::WindowState& rt, std::uint64_t id, const runtime::FileDialogResult& answer, runtime::Tx& tx);
// Resolves every outstanding dialog of a window that went away, as cancelled.
void pump(window_state::WindowState& rt);

// The open dialog as the tooling's element tree writes it.
std::string to_json(const window_state::OpenFileDialog& dialog);

}  // namespace kelp::input::file_dialog
