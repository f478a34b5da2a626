#include "kelp/tooling/exit_with_message.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelp::tooling {

void exit_with_message(std::string_view message) {
  const std::string line = std::string(message) + "\n";
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(2);
}

}  // namespace kelp::tooling
