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
  // The application's threads may be running (its store, its audio, a
  // writer): the process ends at once rather than destroying the statics
  // they use under them.
  std::_Exit(2);
}

}  // namespace kelp::tooling
