#pragma once
// Test helper: a process's wake-ups, read from the context switches /proc
// counts for each of its threads, and the processor time of one thread.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace base::testing {

// Context switches, voluntary and not, of one thread's folder under /proc/PID/task.
inline std::uint64_t task_switches(const std::filesystem::path& task) {
  std::uint64_t total = 0;
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
      total += std::stoull(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

inline std::filesystem::path tasks_of(pid_t pid) { return "/proc/" + std::to_string(pid) + "/task"; }

// Context switches of every thread of process `pid` so far.
inline std::uint64_t process_switches(pid_t pid) {
  std::uint64_t total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks_of(pid), error))
    total += task_switches(task.path());
  return total;
}

// The name of the thread at `task` (a folder under /proc/PID/task); absent once it ended.
inline std::optional<std::string> task_name(const std::filesystem::path& task) {
  std::ifstream comm(task / "comm");
  std::string line;
  if (!std::getline(comm, line)) return std::nullopt;
  return line;
}

// The folder of the thread of `pid` named `name` (the kernel keeps 15 bytes
// of a thread's name), whose own name is its thread id; absent while no such
// thread runs.
inline std::optional<std::filesystem::path> task_named(pid_t pid, std::string_view name) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks_of(pid), error)) {
    if (task_name(task.path()) == name.substr(0, 15)) return task.path();
  }
  return std::nullopt;
}

// Context switches so far of the thread of `pid` named `name`; absent while no such thread runs.
inline std::optional<std::uint64_t> thread_switches(pid_t pid, std::string_view name) {
  const std::optional<std::filesystem::path> task = task_named(pid, name);
  if (!task) return std::nullopt;
  return task_switches(*task);
}

// The time the thread at `task` has spent on a processor so far (the
// scheduler's own account, to the nanosecond).
inline std::chrono::nanoseconds task_cpu_time(const std::filesystem::path& task) {
  std::ifstream schedstat(task / "schedstat");
  std::int64_t on_cpu = 0;
  schedstat >> on_cpu;
  return std::chrono::nanoseconds(on_cpu);
}

// Context switches so far of the threads of `pid` whose names start with
// `prefix` (a pool of workers numbered after a common stem); 0 while none runs.
inline std::uint64_t pool_switches(pid_t pid, std::string_view prefix) {
  std::uint64_t total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(tasks_of(pid), error)) {
    const std::optional<std::string> task = task_name(entry.path());
    if (task && task->starts_with(prefix)) total += task_switches(entry.path());
  }
  return total;
}

}  // namespace base::testing
