#pragma once
// The control record of an interactive element: focus, keyboard and value
// state that input, focus and paint read from the flat node. Shared between
// elements and copied on write.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/color.h"
#include "kelp/el/handlers.h"
#include "kelp/input/keyboard/key_input.h"

namespace kelp::el {

using KeyHandler = SharedFn<bool(HS, const KeyEvent&, Tx&)>;  // true: the key was consumed
// An adjustable element's step (signed: -1 left or down, +10 a page up).
using StepHandler = SharedFn<void(HS, std::int32_t, Tx&)>;
// An adjustable element's jump to its end (true) or its start (false).
using StepLimitHandler = SharedFn<void(HS, bool, Tx&)>;
// Hears every key word (press, release, modifier snapshot) while its element
// has focus, before the logical key is dispatched, and the reset word when
// the element loses focus. True: handled.
using RawKeyHandler = SharedFn<bool(HS, const input::KeyInput&, Tx&)>;

// The state of a kit control: `Normal` leaves hover, press and focus to the
// runtime; `Hover`, `Pressed` and `Focus` force that look; `Disabled` dims
// and disables.
enum class ControlState : std::uint8_t { Normal = 0, Hover = 1, Pressed = 2, Focus = 3, Disabled = 4 };

struct FocusRing {
  Color color;
  float width = 0;
  float offset = 0;
  bool operator==(const FocusRing&) const = default;
};

// A 16-byte value a control carries for key handling (Space on a focused element).
using ControlValue = std::array<std::uint64_t, 2>;

struct ControlRecord {
  std::optional<std::string> text;  // the key of the element it acts for (`El::interaction_key`)
  std::array<TxHandler, 3> callbacks;  // read by the input, focus and accessibility code
  KeyHandler on_key_up;
  KeyHandler on_key;
  StepHandler on_step;
  StepLimitHandler on_step_limit;
  std::optional<FocusRing> focus_ring;
  std::optional<ControlValue> value;
  std::int32_t tab_index = 0;  // negative: out of the Tab order
  std::array<std::uint8_t, 2> press_bytes{};
  std::uint8_t focusable = 0;
  std::uint8_t composite = 0;  // arrow keys move between its items
  ControlState value_byte = ControlState::Normal;
  std::uint8_t spare = 0;
  std::uint8_t ring_within = 0;  // the ring shows while focus lies inside this element
  std::uint8_t ring_flag = 0;    // set with an absent ring by `interaction_flag_pair`
  std::uint8_t focus_within = 0;
  std::uint8_t default_action = 0;  // Enter with no handler presses the topmost element marked so
  std::uint8_t key_byte = 0;
  std::uint8_t interactive = 0;  // an interactive control: takes presses that land on its text
  std::uint8_t current_item = 0;  // its composite's Tab stop while the focus is outside the composite
  std::uint8_t keeps_arrows = 0;  // handles the arrow keys itself; Enter activates it
  std::uint8_t selection_follows_focus = 0;  // on a composite: focusing an item presses it
  std::int32_t hover_focus = 0;  // non-zero: the control takes the keyboard focus when hovered
  // Where focus goes when this element leaves the tree while holding it: the
  // element with this own key, and in it the first preferred (else focusable) element.
  std::optional<std::string> focus_successor;
  std::uint8_t preferred_focus = 0;  // the element a successor or a delegating scope picks first
  std::uint8_t focus_scope = 0;      // a focus scope: delegation looks for its preferred element
  std::uint8_t delegate_focus = 0;   // on a scope: focus inside moves on to its preferred element
  // Shown over the box while the element has the shown focus, in place of the ring.
  std::optional<Color> focus_tint;
  // While the focus lies on the element or inside it, its hover colour and own shadows rest.
  bool quiet_hover_in_focus = false;
  RawKeyHandler on_raw_key;
};

}  // namespace kelp::el
