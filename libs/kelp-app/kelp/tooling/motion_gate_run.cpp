/*
 * Carries one recording from the start of a run to its report: the environment decides whether it
 * exists at all, kicks and samples add to it frame by frame, and finishing hands it to the gate's
 * checks.
 */
#include "kelp/tooling/motion_gate_run.h"

#include <cstdlib>

#include "kelp/motion_gate/gate/gate.h"
#include "kelp/motion_gate/record/sample_frame.h"

namespace kelp::tooling::headless {

std::optional<MotionGateRun> MotionGateRun::from_environment(float width, float height, double fps) {
  const char* path = std::getenv("KELP_MOTION_GATE");
  if (path == nullptr) return std::nullopt;
  return MotionGateRun(path, motion_gate::make_recording({width, height}, fps));
}

void MotionGateRun::watch(runtime::Runtime& rt) { motion_gate::watch_runtime(rt); }

void MotionGateRun::add_script_kicks(std::size_t count) {
  // All kicks of one call carry the same frame number, the recording's count at that moment.
  for (std::size_t i = 0; i < count; ++i) rec_.kicks.push_back({.frame = rec_.frame_count, .label = "script"});
}

void MotionGateRun::sample(runtime::Runtime& rt, bool animating, std::span<const draw::Instance> instances) {
  motion_gate::sample_frame(rec_, rt, animating, instances);
}

std::expected<void, std::string> MotionGateRun::finish() {
  auto done = motion_gate::gate::finish(rec_, report_path_);
  // Emptied whether or not the report succeeded.
  rec_ = {};
  return done;
}

}  // namespace kelp::tooling::headless
