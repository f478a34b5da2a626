#pragma once
// Reading the tooling options out of an argument list. An option is a whole
// argument spelled exactly; whatever is not an option stays, in order, as an
// argument of the application. A bad value ends the process with status 2.

#include <span>
#include <string>
#include <vector>

#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::args {

struct Parsed {
  ToolingArgs options;
  std::vector<std::string> extra;  // the arguments that are not tooling options
};

Parsed parse(std::span<const std::string> arguments);

}  // namespace kelp::tooling::args
