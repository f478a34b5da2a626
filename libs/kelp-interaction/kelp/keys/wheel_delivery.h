#pragma once
// Queued wheel events on their way to elements. The first element of the
// chain (innermost first) whose `on_wheel` takes an event holds the rest of
// that session; a session nobody took scrolls the content natively.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelp/el/wheel_event.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {
struct WheelGesture;
}  // namespace kelp::runtime
namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::gesture {

enum class WheelOutcome : std::uint8_t { taken, declined, no_target };

// Offers one event to the element with `key`, its point made local.
WheelOutcome deliver_wheel(window_state::WindowState& rt, std::string_view key, const el::WheelEvent& w, runtime::Tx& tx);
// The dispatch of one queued wheel event: true when an element took it;
// none when the event carries no wheel record.
std::optional<bool> dispatch_wheel(window_state::WindowState& rt, runtime::InputEvent& e, runtime::Tx& tx);

}  // namespace kelp::gesture
