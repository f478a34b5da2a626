#pragma once
// The least behaviour of the services that work on the window state alone:
// input routing and text selection. They need nothing of the runtime's driver,
// so the subsystems that replace them derive from them below it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/runtime/services.h"

namespace kelp::services {

class MinimalInput : public runtime::InputService {
 public:
  bool interaction_step(window_state::WindowState&, runtime::InputEvent&, runtime::Tx&) override { return false; }
  void resolve_point_queries(window_state::WindowState& rt, runtime::Tx& tx) override;
  void deliver_delayed_hover(window_state::WindowState& rt, const runtime::DelayedHover& hover) override;
  std::optional<runtime::InputEvent> held_press_event(window_state::WindowState&, std::string_view) override { return std::nullopt; }
  std::optional<runtime::InputEvent> due_drag_repeat(window_state::WindowState&) override { return std::nullopt; }
  bool menu_over_press(window_state::WindowState&) override { return false; }
  void pointer_release(window_state::WindowState&) override {}
  void hover_update(window_state::WindowState&, runtime::HoverUpdate) override {}
  bool hover_ids_current(const window_state::WindowState&) override { return false; }
  void effects_apply(window_state::WindowState& rt, runtime::Tx& tx) override;
  std::expected<void, base::Error> open_url(window_state::WindowState& rt, const std::string& url) override;
};

class MinimalSelection : public runtime::SelectionService {
 public:
  bool virtual_window_refresh(window_state::WindowState&) override { return false; }
  std::vector<runtime::InputEvent> selectable_update(window_state::WindowState&) override { return {}; }
  void selection_collect_sync(window_state::WindowState&, const runtime::SelectionRequest&, bool) override {}
  bool sync_caret(window_state::WindowState& rt) override;
};

}  // namespace kelp::services
