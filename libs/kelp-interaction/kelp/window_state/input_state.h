#pragma once
// A window's input state between frames: what the last paint left for hit
// testing, the modal mask, text fields kept while they are not mounted, the
// pointer's presses, the help tooltip's dismissal, and the direct scroll gesture.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp/el/edit_field.h"
#include "kelp/el/handler_args.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"
#include "kelp/window_state/drop_state.h"
#include "kelp/window_state/dialog_state.h"
#include "kelp/window_state/hover_state.h"
#include "kelp/window_state/key_down.h"
#include "kelp/window_state/painted.h"
#include "kelp/window_state/pointer_state.h"
#include "kelp/window_state/touch_state.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::window_state {

struct ShownTooltip {
  std::string text;
  std::array<float, 4> rect{};
  bool operator==(const ShownTooltip&) const = default;
};

struct HelpState {
  bool current = false;     // a help tooltip is pending or shown
  bool suppressed = false;  // a key dismissed it
  std::optional<std::string> shown_key;
  // The bubble on screen: its text and box (x, y, width, height, window points).
  std::optional<ShownTooltip> tooltip;
};

struct InputState {
  PaintedInput painted;
  // One flag per flat node, set inside the topmost modal subtree; absent without a modal.
  std::optional<std::vector<std::uint8_t>> modal;
  // Text fields that are focused or edited while their element is not mounted, by key path.
  std::unordered_map<std::string, el::EditField> retained_fields;
  HelpState help;
  bool text_input_changed = false;
  // Cleans pasted HTML down to what editing accepts; without it the built-in
  // sanitiser does, and HTML that malformed markup cut short is dropped when
  // the clipboard also offers plain text.
  std::function<std::string(std::string_view)> sanitize_html;
  PointerState pointer;
  HoverState hover;
  DropState drop;
  FileDialogState dialogs;
  // The five modifier flags the host last reported: shift, control, alt, command, super.
  std::array<bool, 5> modifiers{};
  // The commit replaced the nodes since the last paint: their hit regions are stale.
  bool regions_stale = false;
  // The window's content origin on the screen in device pixels; none while unknown.
  std::optional<std::array<std::int32_t, 2>> device_origin;
  // Shift of the host's last modifier snapshot.
  bool snapshot_shift = false;
  // A paste the host is to read the clipboard for: present without a key for
  // the window's text receiver, with a key for that text field.
  std::optional<std::optional<std::string>> paste_request;
  // Written by an activation-key press for the repeat guard.
  std::optional<KeyDownRecord> key_down;
  // Events whose handlers changed only live values; the frame then polls them.
  std::uint64_t live_only_count = 0;
  bool live_refresh = false;
  // The finger followed on a touch screen and the container it caught.
  Touch touch;
};

}  // namespace kelp::window_state
