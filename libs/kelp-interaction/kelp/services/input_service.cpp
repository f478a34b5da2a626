/*
 * Connects the runtime's input calls to the dispatch, hover and pointer functions. The class holds
 * no state of its own: what it needs comes in through the `WindowState`, and most calls pass
 * straight through.
 */
#include "kelp/services/input_service.h"

#include "kelp/dispatch/dispatch.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/hover/looks.h"
#include "kelp/pointer/held_press.h"
#include "kelp/pointer/pointer.h"
#include "kelp/window_state/window_state.h"
#include "kelp/services/minimal_window.h"

namespace kelp::services {
namespace {

class Routing final : public MinimalInput {
 public:
  bool interaction_step(window_state::WindowState& rt, runtime::InputEvent& event, runtime::Tx& tx) override {
    return dispatch::dispatch(rt, event, tx);
  }
  void deliver_delayed_hover(window_state::WindowState& rt, const runtime::DelayedHover& hover) override {
    input::hover::notify(rt, hover.key, hover.entered);
  }
  void pointer_release(window_state::WindowState& rt) override { pointer::release(rt); }
  std::optional<runtime::InputEvent> held_press_event(window_state::WindowState& rt, std::string_view key) override {
    return pointer::held_press_event(rt, key);
  }
  std::optional<runtime::InputEvent> due_drag_repeat(window_state::WindowState& rt) override {
    return pointer::due_drag_repeat(rt);
  }
  void hover_update(window_state::WindowState& rt, runtime::HoverUpdate) override {
    const window_state::PointerState& ptr = rt.input.pointer;
    // With the pointer inside, hover is worked out again from its position, because a new paint
    // can put another element under a resting pointer. The update argument is ignored.
    if (ptr.inside) {
      input::hover::update(rt, input::hover::after_paint(rt, ptr.pos));
      return;
    }
    // The refresh runs first, so `moving` is read as it stands afterwards.
    input::hover::refresh(rt);
    input::hover::update(rt, rt.input.hover.moving);
  }
};

}  // namespace

// Each call makes a new instance, owned by the caller.
std::unique_ptr<runtime::InputService> input_service() { return std::make_unique<Routing>(); }

}  // namespace kelp::services
