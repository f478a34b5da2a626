#pragma once
// The motion gate's report: one aligned line per finding, written over the report file.

#include <expected>
#include <span>
#include <string>

#include "kelp/motion_gate/defects.h"

namespace kelp::motion_gate::gate {

// "{:<16} {:<44} @{:<4} {}\n" per finding; empty for none.
std::string report_text(std::span<const Finding> findings);

// Replaces the file at `path` with `text`; a failure reads "{path}: {system error}".
std::expected<void, std::string> replace_file(const std::string& path, std::string_view text);

}  // namespace kelp::motion_gate::gate
