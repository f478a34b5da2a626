#pragma once
// Runs a helper program with an argument vector (no shell), empty standard input and a
// time limit; a child still running at the limit is killed and reaped.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelp::text {

struct ProgramOutput {
  std::string out;
  bool timed_out = false;
};

// Nothing when the program cannot be started (not found through PATH, spawn failure).
std::optional<ProgramOutput> run_program(const std::vector<std::string>& argv,
                                         std::chrono::milliseconds limit);

}  // namespace kelp::text
