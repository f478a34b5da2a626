#pragma once
// The motion gate of a headless run: with KELP_MOTION_GATE set, every frame is recorded,
// and at the end the recording is checked and the findings written to the report file
// the variable names.

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "kelp/motion_gate/recording.h"

namespace kelp::draw {
struct Instance;
}  // namespace kelp::draw

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

class MotionGateRun {
 public:
  // None unless KELP_MOTION_GATE is set; `width` and `height` in points.
  static std::optional<MotionGateRun> from_environment(float width, float height, double fps);

  // The window's runtime, before its first frame.
  void watch(runtime::Runtime& rt);
  // Input delivered before the frame about to be sampled.
  void add_script_kicks(std::size_t count);
  void sample(runtime::Runtime& rt, bool animating, std::span<const draw::Instance> instances);
  // The dump and sheet asked for, the checks and the report; the message ends the run.
  std::expected<void, std::string> finish();

  const motion_gate::MotionRecording& recording() const { return rec_; }

 private:
  MotionGateRun(std::string report_path, motion_gate::MotionRecording rec)
      : report_path_(std::move(report_path)), rec_(std::move(rec)) {}

  std::string report_path_;
  motion_gate::MotionRecording rec_;
};

}  // namespace kelp::tooling::headless
