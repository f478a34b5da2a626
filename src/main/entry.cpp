#include "main/entry.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "main/command_line.h"
#include "main/configuration.h"

namespace talvo::main {
namespace {

std::expected<void, base::Error> dispatch(const std::vector<std::string>& args) {
  if (args.size() < 2) return std::unexpected(base::Error(std::string(kOptionsMessage)));
  const std::string& option = args[1];
  if (auto mode = find_mode(option)) return (*mode)(modes::Args(args).subspan(2));
  return std::unexpected(base::Error(std::string(kOptionsMessage)));
}

}  // namespace

int run_program(int argc, char** argv) {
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
