#pragma once
// The file dialog a handler asked for and the continuations that wait for
// answers, by dialog id.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {

enum class DialogAnswerKind : std::uint8_t { chosen = 0, error = 1 };

// Kind `chosen` with a text: the path; without: the user cancelled. Kind
// `error`: the text is the message.
struct DialogAnswer {
  DialogAnswerKind kind = DialogAnswerKind::chosen;
  std::optional<std::string> text;
};

struct OpenDialog {
  std::uint64_t id = 0;
  std::shared_ptr<runtime::FileDialogRequest> request;
  bool taken = false;
};

using DialogContinuation = std::move_only_function<void(const el::HandlerStates&, const DialogAnswer&, runtime::Tx&)>;

struct WaitingDialog {
  std::uint64_t id = 0;
  DialogContinuation continuation;
};

struct FileDialogState {
  std::optional<OpenDialog> open;
  std::vector<WaitingDialog> waiting;
  std::uint64_t next_id = 0;
};

}  // namespace kelp::window_state
