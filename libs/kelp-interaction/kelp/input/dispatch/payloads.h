#pragma once
// The records that pointer, drop and file-dialog events carry in their
// payload, and how a press button rides in an event's `word`.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/handler_args.h"
#include "kelp/window_state/dialog_state.h"
#include "kelp/runtime/events/input_event.h"

namespace kelp::input {

struct DragEventPayload final : runtime::EventPayload {
  DragEventPayload(el::DragRecord r, runtime::PressButton b) : record(r), button(b) {}
  el::DragRecord record;
  runtime::PressButton button;
};

enum class DropKind : std::uint8_t { hover = 0, move = 1, drop = 2, leave = 3 };

// Hover and drop carry the paths and the position; move and leave carry nothing.
struct DropPayload final : runtime::EventPayload {
  DropPayload(std::vector<std::string> p, std::optional<el::Point> at) : paths(std::move(p)), point(at) {}
  std::vector<std::string> paths;
  std::optional<el::Point> point;
};

// The event's `word` holds the dialog id.
struct DialogAnswerPayload final : runtime::EventPayload {
  explicit DialogAnswerPayload(runtime::FileDialogResult a) : answer(std::move(a)) {}
  runtime::FileDialogResult answer;
};

enum class GestureKind : std::uint8_t { magnify = 0, rotate = 1, smart_magnify = 2 };

// A gesture aimed at a chain of elements, innermost first; the event's
// `point` is the window point.
struct GestureChainPayload final : runtime::EventPayload {
  GestureChainPayload(std::vector<std::string> c, GestureKind k, float a, std::uint8_t p)
      : chain(std::move(c)), kind(k), amount(a), phase(p) {}
  std::vector<std::string> chain;
  GestureKind kind = GestureKind::magnify;
  float amount = 0.0f;  // magnify and rotate
  std::uint8_t phase = 0;
};

// What a platform drag-out came to.
enum class DragOutcome : std::uint8_t { copied = 0, moved = 1, linked = 2, cancelled = 3 };

inline std::uint64_t button_word(runtime::PressButton b) {
  return static_cast<std::uint64_t>(std::to_underlying(b.kind)) | (static_cast<std::uint64_t>(b.code) << 16);
}
inline runtime::PressButton word_button(std::uint64_t w) {
  return {.kind = static_cast<runtime::ButtonKind>(w & 0xffff), .code = static_cast<std::uint16_t>((w >> 16) & 0xffff)};
}

}  // namespace kelp::input
