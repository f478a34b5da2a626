// The framework's start-up handling alone, standing in for the installed
// program in tests: with the apply event it is the updater; otherwise it says
// whether it was started again after an update.
#include <cstdio>
#include <string>

#include "talvo_update/updater.h"

int main(int argc, char** argv) {
  std::string restarted;
  talvo_update::handle_startup(argc, argv, {[&](const std::string& version) { restarted = version; }});
  std::printf("%s\n", restarted.empty() ? "started" : ("restarted " + restarted).c_str());
  return 0;
}
