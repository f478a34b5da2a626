#pragma once
// The updater: the installed program started again with the apply event as its
// arguments. It waits for the application to exit, checks the waiting package
// against its digest one last time, runs it from a sealed in-memory copy (so
// the checked bytes are the ones that run), and may start the application again.
//
// A package is an executable installer. It is run as
//   <package> --install-dir <folder> --version <version> [--silent]
// and must leave the installation's marker naming the new version.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talvo_update {

// The first argument that marks the updater's run.
inline constexpr const char* kApplyEvent = "--talvo-update-apply";
// Set for the program started again after an update; it carries the new version.
inline constexpr const char* kRestartedVariable = "TALVO_UPDATE_RESTARTED";

std::vector<std::string> updater_arguments(const std::filesystem::path& updater, const std::filesystem::path& install_dir,
                                           pid_t wait_for, bool silent, bool restart);

// The updater's work for the arguments after the event; returns the exit status.
int run_updater(const std::vector<std::string>& args);

struct StartupHooks {
  // Called when this process was started again after an update was applied.
  std::function<void(const std::string& version)> on_restarted;
};

// The framework's start-up handling, run first by the program: an updater run
// ends the process here; a restart after an update is reported to the hook and
// its mark removed from the environment. Runs before any thread starts.
void handle_startup(int argc, char** argv, const StartupHooks& hooks);

}  // namespace talvo_update
