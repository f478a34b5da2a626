#pragma once
// The command-line modes: each prints its result on standard output and
// succeeds, or returns the error that the entry prints after "Error: ".
// `args` are the process arguments after the mode's own option.

#include <expected>
#include <span>
#include <string>

#include "base/error.h"

namespace talvo::main::modes {

using Args = std::span<const std::string>;
using ModeResult = std::expected<void, base::Error>;

ModeResult list_inputs(Args args);
ModeResult check_microphone(Args args);
ModeResult encode_opus(Args args);

}  // namespace talvo::main::modes
