#pragma once
// Test helper: whether a running program sits idle, read from the context
// switches of its threads, each of which is one wake-up.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace talvo::main::testing {

// Context switches of every thread of process `pid` so far.
inline std::uint64_t process_wakes(pid_t pid) {
  std::uint64_t total = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stoull(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

// Whether the process sits idle: over a whole second, all its threads
// together woke at most twice (a tick every 33 ms would be 60 wakes).
inline bool process_sits_idle(pid_t pid) {
  const std::uint64_t before = process_wakes(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return process_wakes(pid) - before <= 2;
}

}  // namespace talvo::main::testing
