// Drives a scene with arbitrary sequences of valid operations: inserts, removals,
// placements, travels, exits, typed writes, clock rates and frames. Any crash,
// sanitizer report or broken invariant is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kelp_motion/scene/scene.h"
#include "kelp_motion/trace.h"

namespace {

using namespace kelp_motion;

// Reads from the front and is passed by reference, so each read moves the position for the later
// ones.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    // Exhausted input reads as zeros, so a step begun with few bytes left still runs to its end.
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  float number() {
    // Mostly small, well-formed values; sometimes raw bits (NaN, infinities, huge).
    const std::uint8_t mode = byte();
    // Byte 64 gives 0 and the range is -48 to 143.25. Exhausted input lands here with two zeros
    // and gives -48, not 0.
    if (mode < 200) return (static_cast<float>(byte()) - 64.0f) * 0.75f;
    std::uint32_t bits = 0;
    // The first byte read becomes the highest: 7F C0 00 00 gives a NaN.
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};

MotionSpec spec_of(Reader& r) {
  switch (r.byte() % 5) {
    case 0: {
      const float d = 0.05f + static_cast<float>(r.byte()) / 64.0f;
      // Runs from -128/130 to 127/130, about -0.985 to 0.977, so it stays strictly between -1 and
      // 1.
      const float b = (static_cast<float>(r.byte()) - 128.0f) / 130.0f;
      return MotionSpec::spring(d, b);
    }
    case 1:
      return MotionSpec::tween(static_cast<float>(r.byte()) / 100.0f, Easing::steps(r.byte() % 5, r.byte() % 4));
    case 2:
      return MotionSpec::decay(r.number());
    case 3:
      return MotionSpec::cubic(static_cast<float>(r.byte()) / 100.0f, r.number());
    default:
      return MotionSpec::jump();
  }
}

// Invariants visible through the public interface.
void check(const Scene& scene) {
  std::size_t known = 0, leaving = 0;
  // These are the ids the driver draws with % 12 + 1; one drawn beyond them would be missed here
  // and break the totals below.
  for (NodeId id = 1; id <= 12; ++id) {
    if (auto slot = scene.slot_of(id)) {
      ++known;
      const SceneNode& n = scene.node(*slot);
      if (n.id != id || n.alive != 1) __builtin_trap();
      if (scene.state_at(*slot) != n.state) __builtin_trap();
      if (n.state == Leaving) ++leaving;
    }
    // The dense guess test answers as the id map for every guess.
    for (std::uint32_t guess = 0; guess <= scene.slot_count(); ++guess) {
      // Guesses run up to and including slot_count(), and absent ids are tried too: both lookups
      // must then come back empty.
      if (scene.slot_near(id, guess) != scene.slot_of(id)) __builtin_trap();
    }
  }
  // The scene's own counters must match this recount, so a removal that drops the id but not the
  // count is caught.
  if (known != scene.node_count() || leaving != scene.leaving_count()) __builtin_trap();
  const auto travelling = scene.travelling();
  for (std::size_t i = 0; i < travelling.size(); ++i) {
    if (scene.node(travelling[i]).travel.active != 1) __builtin_trap();
    // Compares each pair once: a slot listed twice traps.
    for (std::size_t j = i + 1; j < travelling.size(); ++j) {
      if (travelling[i] == travelling[j]) __builtin_trap();
    }
  }
  for (std::uint32_t t : scene.store.running()) {
    if (!scene.store.track_running(t) || scene.store.record(t).live != 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  // The trace outlives the scene, as the run's line writer that holds it does.
  const auto traced = std::make_shared<trace::Trace>();
  Scene scene;
  if (r.byte() % 2 == 0) scene.attach_trace(traced);
  double t = 0.0;
  // The size is tested only between steps, so the last step may run partly on zeros; 200 steps cap
  // the work on long inputs.
  for (int step = 0; step < 200 && r.size > 0; ++step) {
    const NodeId id = r.byte() % 12 + 1;
    const std::uint8_t op = r.byte() % 14;
    // Read for each operation, used or not, and takes 8 to 20 bytes. Braces evaluate left to
    // right, so the bytes reach the fields in a fixed order.
    const Rect rect{r.number(), r.number(), r.number(), r.number()};
    switch (op) {
      case 0: {
        SceneNodeSpec s;
        const NodeId parent = r.byte() % 13;
        // A parent that is absent or the node itself is left out of the spec, which keeps the
        // insert a valid operation.
        if (parent != 0 && parent != id && scene.slot_of(parent)) s.parent = parent;
        s.rect = rect;
        s.presence.enter.opacity = r.number();
        s.presence.enter.offset = {r.number(), 0, 0, 0};
        s.presence.enter_duration = 0.1f + static_cast<float>(r.byte()) / 200.0f;
        s.presence.exit_duration = 0.000001f;
        scene.insert(id, s, r.byte() % 2 == 0, r.number());
        break;
      }
      case 1:
        scene.remove_id(id);
        break;
      case 2:
        scene.place(id, rect);
        break;
      case 3: {
        TravelSpec ts;
        ts.x = Transition::of(spec_of(r));
        ts.y = Transition::of(spec_of(r));
        ts.travel = r.byte() % 2;
        if (r.byte() % 3 == 0) ts.edges = std::pair{Transition::of(spec_of(r)), Transition::of(spec_of(r))};
        scene.place_with(id, rect, ts, {r.number(), r.number(), 0, 0});
        break;
      }
      case 4:
        scene.begin_exit(id);
        break;
      case 5:
        scene.spring1(id, prop::Opacity, ValueKind::Fraction, r.number(), 0.2f, 0.0f);
        break;
      case 6: {
        Transition tr = Transition::of(spec_of(r));
        tr.delay = static_cast<float>(r.byte()) / 100.0f;
        tr.token = r.byte();
        scene.animate2(id, prop::Offset, ValueKind::Point, tr, {r.number(), r.number()});
        break;
      }
      case 7:
        scene.store.set_node_rate(id, r.number());
        break;
      case 8:
        // The second id is not filtered: it may equal the first or name no node.
        scene.travel_to(id, r.byte() % 12 + 1, TravelSpec::instant(), r.number(), r.number());
        break;
      case 9:
        scene.set_trailing(id, r.byte() % 2 == 0);
        break;
      case 10:
        scene.goal_guard = !scene.goal_guard;
        scene.set_rect(id, prop::Frame, ValueKind::Point, rect);
        break;
      case 11:
        scene.store.set_reduced_motion(r.byte() % 2 == 0);
        break;
      case 12:
        scene.restart_enter(id);
        break;
      default:
        // Adds 0 to 1.275, so time never runs backwards, and a zero byte gives another frame at an
        // unchanged time.
        t += static_cast<double>(r.byte()) / 200.0;
        scene.store.set_time(t);
        scene.frame();
        (void)scene.position_error();
        // Invariants are tested only after a frame, so the changes made since the last one are
        // checked together.
        check(scene);
        (void)scene.destination_rect(id);
        break;
    }
  }
  return 0;
}
