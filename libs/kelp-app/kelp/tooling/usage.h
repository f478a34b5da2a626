#pragma once
// The usage text of the tooling options, which -h and --help print.

#include <string_view>

namespace kelp::tooling::args {

std::string_view usage_text();
// Writes the usage text and a line feed on standard error and ends the
// process with status 0.
[[noreturn]] void exit_with_usage();

}  // namespace kelp::tooling::args
