#pragma once
// Who takes text input in a window: the focused text field (live, or kept
// while its element is not mounted) or the content root's text receiver;
// whether a paste has a taker and in which mode it is delivered; and small
// questions the keyboard code asks about the focused element.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/handlers.h"
#include "kelp/el/paste_request.h"
#include "kelp/input/hit.h"

namespace kelp::el {
struct EditField;
}  // namespace kelp::el
namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The modal root with a modal, else the staged story's root while the
// playground shows one, else the node after the "kelp-frame" wrapper, else
// the first node.
std::optional<std::uint32_t> content_root(const window_state::WindowState& rt);

struct TextReceiver {
  el::PasteHandler handler;  // a new reference
  bool rich = false;         // the flag stored with it
};
std::optional<TextReceiver> text_receiver(const window_state::WindowState& rt);

// Whether a paste shortcut has a taker: the focused field when it is bound
// to the application's edit state (its key is where the paste goes), else
// the content root's text receiver.
struct PasteTaker {
  bool accepted = false;
  std::optional<std::string> field_key;
  std::optional<TextReceiver> receiver;
};
PasteTaker accepts_paste(const window_state::WindowState& rt);
// The taker of a paste shortcut as a window host and a script replay see a
// key press: Ctrl+V without Shift, Alt or Super, when something takes
// pastes. None for any other key, or when nothing takes the paste.
std::optional<PasteTaker> paste_shortcut_taker(const window_state::WindowState& rt, const el::KeyEvent& key);

// How a paste reaches the target. No key: the window's text receiver.
el::PasteMode text_input_purpose(const window_state::WindowState& rt, const std::optional<std::string>& key);

// The telemetry name of the focused control: its own element key, else the
// last segment of the focused key path.
std::optional<std::string> control_name(const window_state::WindowState& rt);

}  // namespace kelp::input

namespace kelp::input::elements {

// The field record of the focused element: the live node's, else the one
// kept for it while it is not mounted.
const el::EditField* current_handlers(const window_state::WindowState& rt);

}  // namespace kelp::input::elements

namespace kelp::input::keys {

// A node that takes keyboard scrolling: a scroll container that may take
// input and can move vertically (`vertical_range`: its scroll state's range).
bool is_scroll_target(const HitView& v, std::uint32_t node, std::optional<double> vertical_range);

}  // namespace kelp::input::keys
