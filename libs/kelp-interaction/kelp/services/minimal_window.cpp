#include "kelp/services/minimal_window.h"

#include <utility>

#include "kelp/fields/caret.h"
#include "kelp/open_url/collect_requests.h"
#include "kelp/window_state/window_state.h"

namespace kelp::services {

void MinimalInput::deliver_delayed_hover(window_state::WindowState& rt, const runtime::DelayedHover& hover) {
  runtime::InputEvent e(runtime::EventKind::hover_change, hover.key);
  e.flag = hover.entered ? 1 : 0;
  rt.events.push(std::move(e));
}

void MinimalInput::effects_apply(window_state::WindowState& rt, runtime::Tx& tx) {
  for (runtime::InputEvent& e : tx.events) rt.events.push(std::move(e));
  tx.events.clear();
  if (!tx.requeue.empty()) {
    std::vector<runtime::QueuedEvent> front;
    front.reserve(tx.requeue.size());
    for (runtime::InputEvent& e : tx.requeue) front.push_back({.event = std::move(e), .stamp = runtime::input_stamp_slot()});
    tx.requeue.clear();
    rt.events.requeue_front(std::move(front));
  }
  rt.needs_commit |= std::exchange(tx.commit, false);
  rt.window_operations.merge(std::exchange(tx.window_operations, {}));
  if (!tx.urls.empty()) rt.open_urls(std::exchange(tx.urls, {}));
}

std::expected<void, base::Error> MinimalInput::open_url(window_state::WindowState&, const std::string& url) {
  return kelp::open_url::open(url, kelp::open_url::report_failure_on_end(url));
}

bool MinimalSelection::sync_caret(window_state::WindowState& rt) { return caret::sync_caret(rt); }

}  // namespace kelp::services
