#pragma once
// A window's input state between frames: what the last paint left for hit
// testing, the modal mask, text fields kept while they are not mounted, the
// pressed element, the help tooltip's dismissal, and the direct scroll gesture.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kelp/el/edit_field.h"
#include "kelp/input/momentum.h"
#include "kelp/input/painted.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::input {

struct HelpState {
  bool current = false;     // a help tooltip is pending or shown
  bool suppressed = false;  // a key dismissed it
  std::optional<std::string> shown_key;
};

struct InputState {
  PaintedInput painted;
  // One flag per flat node, set inside the topmost modal subtree; absent without a modal.
  std::optional<std::vector<std::uint8_t>> modal;
  // Text fields that are focused or edited while their element is not mounted, by key path.
  std::unordered_map<std::string, el::EditField> retained_fields;
  std::optional<std::string> pressed;  // key path of the element a press is on
  HelpState help;
  bool text_input_changed = false;
  GestureState gesture;
  // Ends a drag in progress; true when there was one. Set by the pointer code.
  std::function<bool(runtime::Runtime&)> end_drag;
  // Cleans pasted HTML down to what editing accepts. Without it pasted HTML is dropped.
  std::function<std::string(std::string_view)> sanitize_html;
};

}  // namespace kelp::input
