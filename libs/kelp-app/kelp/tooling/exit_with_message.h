#pragma once
// How a tooling run that was asked for something missing ends: one line on
// standard error and exit status 2, before anything is written.

#include <string_view>

namespace kelp::tooling {

[[noreturn]] void exit_with_message(std::string_view message);

}  // namespace kelp::tooling
