/*
 * Backs the minimal services' few working operations by handing the window state to the subsystem
 * that owns each task. A delayed hover instead becomes a `hover_change` event at the back of the
 * window's queue, so this code calls no hover handler itself.
 */
#include "kelp/services/minimal_window.h"

#include <utility>

#include "kelp/fields/caret.h"
#include "kelp/input/point_queries.h"
#include "kelp/open_url/collect_requests.h"
#include "kelp/runtime/effects/apply.h"
#include "kelp/window_state/window_state.h"

namespace kelp::services {

void MinimalInput::deliver_delayed_hover(window_state::WindowState& rt, const runtime::DelayedHover& hover) {
  runtime::InputEvent e(runtime::EventKind::hover_change, hover.key);
  // The flag carries the direction: 1 when the pointer entered the element, 0 when it left.
  e.flag = hover.entered ? 1 : 0;
  rt.events.push(std::move(e));
}

void MinimalInput::resolve_point_queries(window_state::WindowState& rt, runtime::Tx& tx) {
  input::answer_point_queries(rt, tx);
}

void MinimalInput::effects_apply(window_state::WindowState& rt, runtime::Tx& tx) { runtime::effects::apply(rt, tx); }

std::expected<void, base::Error> MinimalInput::open_url(window_state::WindowState&, const std::string& url) {
  return kelp::open_url::open(url, kelp::open_url::report_failure_on_end(url));
}

bool MinimalSelection::sync_caret(window_state::WindowState& rt) { return caret::sync_caret(rt); }

}  // namespace kelp::services
