#pragma once
// The input side of file dialogs: the window host takes the open request to
// show it, answers come back as queued events, and each answer reaches the
// continuation of the handler that asked. Only a main window has dialogs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelp/window_state/dialog_state.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::file_dialog {

inline constexpr const char* kNoDialogOpen = "no file dialog is open";
inline constexpr const char* kHiddenWindow = "cannot open a file dialog while the window is hidden";
inline constexpr int kPumpPasses = 64;

// A handler asks for a dialog: it gets the next id and becomes the open
// request. None when a dialog is already open (the continuation is dropped).
std::optional<std::uint64_t> request(window_state::WindowState& rt, std::shared_ptr<runtime::FileDialogRequest> r,
                                     window_state::DialogContinuation continuation);

struct TakenRequest {
  std::uint64_t id = 0;
  std::shared_ptr<runtime::FileDialogRequest> request;
};
// The open request for the host to show; a second call answers none.
std::optional<TakenRequest> take_request(window_state::WindowState& rt);
void deliver(window_state::WindowState& rt, std::uint64_t id, window_state::DialogAnswer answer);
void fail(window_state::WindowState& rt, std::string message);
// The headless runner's answer; the error text when no dialog is open.
std::optional<std::string> script_answer(window_state::WindowState& rt, std::optional<std::string> path);
bool resolve(window_state::WindowState& rt, std::uint64_t id, const window_state::DialogAnswer& answer, runtime::Tx& tx);
// Resolves every outstanding dialog of a window that went away, as cancelled.
void pump(window_state::WindowState& rt);

}  // namespace kelp::input::file_dialog
