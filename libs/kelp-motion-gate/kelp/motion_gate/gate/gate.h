#pragma once
// The end of a gated headless run: the debugging outputs the environment asks for, the
// check pass, and the report file.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::gate {

// The dump and sheet requests of MOTION_GATE_DUMP and MOTION_GATE_SHEET for a run labelled
// `label`, written beside `report_path` (none: the dump to standard error).
std::expected<void, std::string> run(std::string_view label, const MotionRecording& rec,
                                     const std::optional<std::string>& report_path);

// `run`, then the checks, then the report written over `report_path`.
std::expected<void, std::string> finish(const MotionRecording& rec, const std::string& report_path);

}  // namespace kelp::motion_gate::gate
