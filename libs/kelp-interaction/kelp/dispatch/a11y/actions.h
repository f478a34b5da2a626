#pragma once
// Actions of assistive technology that the pointer routes do not cover:
// focusing, stepping an adjustable value, editing a text field and
// scrolling. The accessibility bridge queues them as `a11y_action` events
// with an `A11yPayload`.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::dispatch::a11y {

struct Focus {
  std::optional<std::uint32_t> link;  // the link span of the element to focus
};
struct Step {
  std::int32_t amount = 0;  // -1 decrement, +1 increment
};
// Replaces the field's whole text.
struct SetText {
  std::string text;
};
// Replaces the field's selection.
struct ReplaceSelection {
  std::string text;
};
// Byte offsets into the field's accessible (display) text.
struct Select {
  std::uint32_t anchor = 0, focus = 0;
};
struct ScrollIntoView {};
enum class ScrollUnit : std::uint8_t { item = 0, page = 1 };
struct ScrollBy {
  ScrollUnit unit = ScrollUnit::page;
  std::int32_t dx = 0, dy = 0;
};
struct ScrollTo {
  float x = 0, y = 0;
};
using Action = std::variant<Focus, Step, SetText, ReplaceSelection, Select, ScrollIntoView, ScrollBy, ScrollTo>;

struct A11yPayload final : runtime::EventPayload {
  explicit A11yPayload(Action a) : action(std::move(a)) {}
  // A text for a field may be secret: zero-filled before it goes.
  ~A11yPayload() override;
  Action action;
};

// An item scroll moves this far on each axis, in points.
inline constexpr float kItemStep = 40.0f;
// A page scroll moves this share of the container's viewport.
inline constexpr float kPageShare = 0.9f;

// The dispatch's route of an accessibility action; none: dropped.
std::optional<bool> route(window_state::WindowState& rt, const std::string& key, const Action& action, runtime::Tx& tx);

}  // namespace kelp::dispatch::a11y
