#include "kelp/keys/wheel_delivery.h"

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hit.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/wheel_x.h"
#include "kelp/input/view.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/window_state/window_state.h"

namespace kelp::gesture {
namespace {

el::WheelPhase phase_of(Phase phase) {
  switch (phase) {
    case Phase::began: return el::WheelPhase::began;
    case Phase::changed: return el::WheelPhase::changed;
    case Phase::ended: return el::WheelPhase::ended;
  }
  return el::WheelPhase::changed;
}

el::WheelEvent event_of(const WheelPayload& p) {
  return {.dx = p.dx,
          .dy = p.dy,
          .x = p.x,
          .y = p.y,
          .phase = phase_of(p.phase),
          .modifiers = p.modifiers,
          .resumed = p.resumed,
          .precise = p.precise};
}

// Native scrolling settles the session's axis; an event without deltas changes nothing.
void scroll_natively(window_state::WindowState& rt, const WheelPayload& p) {
  pointer::on_wheel_x(rt, p.session, p.x, p.y, p.dx, p.dy);
}

bool still_queued(const window_state::WindowState& rt, std::uint64_t session) {
  for (const runtime::QueuedEvent& q : rt.events.records())
    if (q.event.kind == runtime::EventKind::wheel && q.event.word == session) return true;
  return false;
}

// Once the host fills a newer session and nothing of this one waits, its
// latch and axis go at once rather than at the next event.
void close_session(window_state::WindowState& rt, std::uint64_t session) {
  if (rt.wheel.id != session && !still_queued(rt, session)) runtime::wheel_adopt(rt.wheel, rt.wheel.id);
}

bool offer_chain(window_state::WindowState& rt, WheelPayload& p, const el::WheelEvent& w, runtime::Tx& tx) {
  for (std::string& key : p.chain) {
    if (deliver_wheel(rt, key, w, tx) != WheelOutcome::taken) continue;
    rt.wheel.target.key = std::move(key);
    return true;
  }
  scroll_natively(rt, p);
  return false;
}

}  // namespace

WheelOutcome deliver_wheel(window_state::WindowState& rt, std::string_view key, const el::WheelEvent& w, runtime::Tx& tx) {
  const std::optional<std::uint32_t> node = input::gesture_node(rt, key);
  if (!node) return WheelOutcome::no_target;
  const el::GestureHandlers* g = input::handlers_of(rt.nodes[*node]).gestures.get();
  if (g == nullptr || !g->on_wheel) return WheelOutcome::no_target;
  const auto handler = g->on_wheel;  // held for the call
  el::WheelEvent local = w;
  const el::Point p = input::hit::to_local(input::hit_view(rt), *node, {w.x, w.y});
  local.x = p.x;
  local.y = p.y;
  if (handler(rt.handler_states(), local, tx)) return WheelOutcome::taken;
  tx.live_only = false;
  return WheelOutcome::declined;
}

std::optional<bool> dispatch_wheel(window_state::WindowState& rt, runtime::InputEvent& e, runtime::Tx& tx) {
  auto* p = dynamic_cast<WheelPayload*>(e.payload.get());
  if (p == nullptr) return std::nullopt;
  const std::uint64_t session = p->session;
  runtime::wheel_adopt(rt.wheel, session);
  const el::WheelEvent w = event_of(*p);
  bool taken = false;
  if (const std::optional<std::string> latched = rt.wheel.target.key) {
    const WheelOutcome outcome = deliver_wheel(rt, *latched, w, tx);
    taken = outcome == WheelOutcome::taken;
    if (outcome == WheelOutcome::no_target) {
      // The latched element is gone: the rest of the session scrolls natively.
      rt.wheel.target.key.reset();
      scroll_natively(rt, *p);
    }
  } else if (!rt.wheel.target.axis) {
    taken = offer_chain(rt, *p, w, tx);
  } else {
    scroll_natively(rt, *p);
  }
  close_session(rt, session);
  return taken;
}

}  // namespace kelp::gesture
