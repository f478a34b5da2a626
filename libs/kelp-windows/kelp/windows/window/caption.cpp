// The caption state of a window that draws its own decorations: which of its
// caption buttons the pointer presses or hovers, whether the platform window
// is maximized, and what the declaration lets it do. A change commits again,
// so the buttons show it in the same frame.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/runtime/caption_state.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

constexpr std::array<std::pair<std::string_view, runtime::CaptionButton>, 3> kCaptionKeys{{
    {"/kelp-caption-minimize", runtime::CaptionButton::minimize},
    {"/kelp-caption-maximize", runtime::CaptionButton::maximize},
    {"/kelp-caption-close", runtime::CaptionButton::close},
}};

std::optional<runtime::CaptionButton> caption_button_at(std::string_view key_path) {
  for (const auto& [suffix, kind] : kCaptionKeys)
    if (key_path.ends_with(suffix)) return kind;
  return std::nullopt;
}

// The pointer over the buttons: a press on one, else the one hovered.
std::pair<runtime::CaptionPointer, runtime::CaptionButton> pointer_over(const window_state::WindowState& rt) {
  const auto& press = rt.input.pointer.press;
  if (press && !press->cancelled)
    if (const auto kind = caption_button_at(press->key)) return {runtime::CaptionPointer::pressed, *kind};
  if (const auto& hovered = rt.input.hover.target)
    if (const auto kind = caption_button_at(*hovered)) return {runtime::CaptionPointer::hovered, *kind};
  return {runtime::CaptionPointer::none, runtime::CaptionButton::close};
}

}  // namespace

void WindowHost::refresh_caption() {
  if (spec_.decorations) {
    runtime_->caption.reset();
    return;
  }
  const auto [pointer, target] = pointer_over(*runtime_);
  const runtime::CaptionState now{.pointer = pointer,
                                  .target = target,
                                  .maximized = window_ && window_->is_maximized(),
                                  .can_minimize = true,
                                  .can_maximize = spec_.resizable};
  if (runtime_->caption == now) return;
  runtime_->caption = now;
  runtime_->needs_commit = true;
}

}  // namespace kelp::windows
