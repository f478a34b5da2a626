#pragma once
// The launch-ready record for a harness that measures start-up from outside:
// when the process's first window is ready, a one-line JSON file
// {"pid":…,"bundle_id":…,"ready_ms":…,"kelp":"0.0.1"} appears in the folder
// KELP_READY_DIR names, and goes again when the run loop ends or the process
// exits. The file is written under a temporary name created afresh (an
// existing file or link there is never followed) and renamed into place
// whole, so a reader never sees part of one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::tooling::perf_warn::launch {

// The record's line, line feed included.
std::string record_line(std::uint64_t pid, std::string_view bundle_id, std::uint64_t ready_ms);
// The record's file name: the bundle id with "/" and "\" as "_", ".", the pid.
std::string file_name(std::string_view bundle_id, std::uint64_t pid);
// Whole milliseconds from the process's start (from /proc) to now, else from
// the run loop's start, else 0.
std::uint64_t ready_ms(std::optional<std::chrono::steady_clock::time_point> loop_start);

// The run loop began now (the fallback start of ready_ms).
void loop_started();
// The first window of the process is ready: writes the record once.
void report();
// Removes the record written.
void finish();
// Forgets that a report happened (tests).
void reset_for_tests();

}  // namespace kelp::tooling::perf_warn::launch
