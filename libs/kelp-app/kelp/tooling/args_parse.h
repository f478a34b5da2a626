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

// The tooling options of an argument list: what the application's entry and
// the runner of a window with its own argument list take.
ToolingArgs from_env(std::span<const std::string> arguments);

// The argument after the option at `i`, which `i` then names; an option
// without one ends the process with its "needs a value" message.
std::string next_value(std::span<const std::string> arguments, std::size_t& i);

}  // namespace kelp::tooling::args
