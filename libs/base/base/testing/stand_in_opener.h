#pragma once
// Test helper: a stand-in "xdg-open" first on PATH for one scope. It writes its
// process id and each of its arguments on a line of their own, waits while a
// gate is closed, and ends with the exit status it was made with. Tests set
// PATH before they start any thread.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace base::testing {

// What one run of the stand-in saw.
struct OpenerRun {
  pid_t pid = -1;
  std::vector<std::string> arguments;
};

enum class OpenerGate { open, closed };

class StandInOpener {
 public:
  explicit StandInOpener(int exit_status, OpenerGate gate = OpenerGate::open)
      : dir_("opener"), path_("PATH", dir_.path().string() + ":" + current_path()) {
    if (gate == OpenerGate::open) std::ofstream(dir_.path() / "go").flush();
    const std::string folder = dir_.path().string();
    const std::filesystem::path script = dir_.path() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ echo $$; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << folder
                          << "/run.tmp'\n"
                          << "mv '" << folder << "/run.tmp' '" << folder << "/run'\n"
                          << "while [ ! -e '" << folder << "/go' ]; do sleep 0.01; done\n"
                          << "exit " << exit_status << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  // Lets a gated stand-in go on to its end.
  void open_gate() const { std::ofstream(dir_.path() / "go").flush(); }

  bool ran() const { return std::filesystem::exists(dir_.path() / "run"); }

  // Waits until the stand-in has written what it saw.
  OpenerRun wait_for_run() const {
    while (!ran()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(dir_.path() / "run");
    OpenerRun run;
    std::string line;
    if (std::getline(in, line)) run.pid = static_cast<pid_t>(std::stol(line));
    while (std::getline(in, line)) run.arguments.push_back(line);
    return run;
  }

  // Waits until process `pid` is gone. A zombie still answers signal 0, so
  // this returns only once the child has been reaped.
  static void wait_until_reaped(pid_t pid) {
    while (::kill(pid, 0) == 0 || errno != ESRCH) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  static std::string current_path() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
  }

  TempDir dir_;
  ScopedEnv path_;
};

}  // namespace base::testing
