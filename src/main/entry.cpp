#include "main/entry.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "main/app/build_app.h"
#include "main/command_line.h"
#include "main/configuration.h"
#include "main/instance_lock.h"
#include "updates/updates.h"

namespace talvo::main {
namespace {

std::expected<void, base::Error> run_windowed(bool inspect) {
  auto lock = acquire_instance_lock();
  if (!lock) return std::unexpected(lock.error());
  std::expected<AppExit, base::Error> exit;
  {
    // The windows' start runs beside the update check and the application's assembly.
    const WindowStart windows;
    updates::run_updates();
    exit = build_app(inspect);
  }
  // The store is on disk and the lock is let go before an update replaces
  // the program, so the restarted instance can take the lock and finds every
  // change.
  lock->release();
  if (!exit) return std::unexpected(exit.error());
  updates::apply_pending_update(exit->restart_requested);
  return {};
}

// No lock and no update step: a tooling run may run beside the application.
std::expected<void, base::Error> run_tooling(const std::vector<std::string>& args) {
  auto ran = build_app(false, std::vector<std::string>(args.begin() + 1, args.end()));
  if (!ran) return std::unexpected(ran.error());
  return {};
}

std::expected<void, base::Error> dispatch(const std::vector<std::string>& args) {
  if (args.size() < 2) return run_windowed(false);
  const std::string& option = args[1];
  if (option == "--inspect") return run_windowed(true);
  if (auto mode = find_mode(option)) return (*mode)(modes::Args(args).subspan(2));
  if (is_tooling_option(option)) return run_tooling(args);
  return std::unexpected(base::Error(std::string(kOptionsMessage)));
}

}  // namespace

int run_program(int argc, char** argv) {
  // First of all: an updater run of this program ends here.
  updates::init_update_framework(argc, argv);
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  settle_configuration(ec ? std::filesystem::path(".") : cwd);

  const std::vector<std::string> args(argv, argv + argc);
  auto result = dispatch(args);
  std::fflush(stdout);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().debug().c_str());
    return 1;
  }
  return 0;
}

}  // namespace talvo::main
