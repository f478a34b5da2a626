// The runtime's frame operations over its own fields: wheel gestures numbered against
// the queued wheel events, and the darkness of the frame root's background.

#include <chrono>

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {
namespace {

// Wheel events carry the id of their gesture in their word.
QueuedWheel queued_wheel(const EventQueue& events, std::uint64_t id) {
  QueuedWheel q{.current_id = false, .none = true};
  for (const QueuedEvent& r : events.records()) {
    if (r.event.kind != EventKind::wheel) continue;
    q.none = false;
    q.current_id |= r.event.word == id;
  }
  return q;
}

double now_of(const Runtime& rt) {
  if (!rt.start_instant) return rt.clock;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - *rt.start_instant).count();
}

}  // namespace

std::uint64_t Runtime::wheel_begin() { return runtime::wheel_begin(wheel, now_of(*this), queued_wheel(events, wheel.id)); }

void Runtime::wheel_end() { runtime::wheel_end(wheel, now_of(*this)); }

void Runtime::wheel_cancel() { runtime::wheel_cancel(wheel, queued_wheel(events, wheel.id)); }

std::optional<bool> Runtime::frame_root_is_dark() const {
  const kelp_motion::Store& store = motion->store;
  return runtime::frame_root_is_dark(
      description.transparent, nodes, std::nullopt, [&store](commit::NodeId id) -> std::optional<el::Color> {
        const std::optional<std::array<float, 4>> c = store.value4(id, el::prop_id(el::MotionProp::fill));
        if (!c) return std::nullopt;
        return el::Color{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
      });
}

}  // namespace kelp::runtime
