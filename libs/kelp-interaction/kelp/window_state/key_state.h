#pragma once
// What a window runtime keeps for keyboard input between frames: the focus
// record beside the runtime's focused key, the active modal, the cached exit
// mask, key-up bookkeeping, the window's own focus, and the retained keyed
// map. The runtime holds one `KeyState`; everything here belongs to its UI
// thread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/states.h"
#include "kelp/runtime/index/kept_nodes.h"

namespace kelp::window_state {

// Typed text of type-ahead, lower-cased, and when its last key came (runtime clock).
struct TypeAhead {
  std::string typed;
  double last = 0.0;
};

struct FocusState {
  // A copy of the last key given focus; clearing the focus leaves it.
  std::optional<std::string> last_focused_key;
  bool focus_visible = false;  // the focus ring shows: the keyboard moved the focus
  // The link of the focused text that holds the keyboard focus.
  std::optional<std::uint32_t> focused_link;
  // Where the host puts the input-method window (x, y, width, height); paint fills it.
  std::optional<std::array<float, 4>> ime_cursor_area;
  bool ime_reset = false;  // the host re-applies its input-method permission
  TypeAhead type_ahead;
  // The modal element, by flat index; the mask itself is `InputState::modal`.
  std::optional<std::uint32_t> active_modal;
  // The focus was last moved by a focus request, not by the keyboard; any other
  // move of the focus clears it.
  bool programmatic_focus = false;
};

// The cached answer of `exit_mask::is_exiting` for every node.
struct ExitMask {
  bool valid = false;
  std::uint64_t generation = 0;  // `tree_generation` when built
  std::vector<std::uint8_t> flags;
};

// The kinds of node the keyboard code keeps lists of: those with a dismiss handler,
// where the modal search looks, and those that hear key releases.
bool has_dismiss_handler(const commit::FlatNode& n);
bool hears_key_up(const commit::FlatNode& n);

struct KeyUpTracker {
  std::optional<std::string> remembered_target;  // focused at the last counted press
  std::uint32_t key_downs = 0;                   // counted presses not yet released
  std::uint32_t suppressed = 0;                  // presses during a composition still to swallow
  bool swallow_next = false;
};

// The application's window-focus handler: the state, whether the window now has the focus, the `Tx`.
using WindowFocusHandler = void (*)(el::StateRef state, bool focused, el::Tx& tx);

struct WindowFocus {
  std::optional<bool> focused;  // none until the host's first report
  bool blur_latch = false;      // the one-time blur work ran for this loss
  bool blur_done = false;
  WindowFocusHandler handler = nullptr;
};

// The scroll state of a container by node id, from whoever owns the states;
// null when it has none.
using ScrollStateOf = std::function<commit::scroll_requests::ContainerScroll*(commit::NodeId)>;

// The text-field route: hands a key to the focused field for editing; `copy`
// asks for the field's copy of its selection. True when the field took it.
using FieldRoute = std::function<bool(const el::KeyEvent&, bool copy, el::Tx&)>;

// Opens the context menu of the text field at `key_path` with its top-left
// corner at the window point (x, y); true when it opened.
using FieldMenuOpen = std::function<bool(const std::string& key_path, el::Tx&, float x, float y)>;

struct KeyState {
  FocusState focus;
  ExitMask exit_mask;
  // Found again for every list (a new tree generation, or another list storage or
  // length), so that a paint between two commits does not visit every node.
  runtime::KeptNodes dismiss_nodes{has_dismiss_handler};
  runtime::KeptNodes key_up_nodes{hears_key_up};
  std::uint64_t tree_generation = 0;  // raised by every tree apply
  KeyUpTracker key_up;
  bool key_up_listeners = false;  // some node has `on_key_up` (set by the apply)
  WindowFocus window;
  // Tab keeps every stop while either is set (the host's options).
  std::array<bool, 2> keep_composite_items{true, false};
  bool modifier_tracking = false;  // modifier presses reach the window key routine
  // The window's composition when no text field has the focus; none: not composing.
  std::optional<bool> window_composing;
  ScrollStateOf scroll_state;
  FieldRoute field_route;
  FieldMenuOpen field_menu;
};

}  // namespace kelp::window_state
