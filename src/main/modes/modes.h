#pragma once
// The command-line modes: each prints its result on standard output and
// succeeds, or returns the error that the entry prints after "Error: ".
// `args` are the process arguments after the mode's own option.

#include <expected>
#include <span>
#include <string>

#include "base/error.h"
#include "kelp/app/app.h"

namespace talvo::main::modes {

using Args = std::span<const std::string>;
using ModeResult = std::expected<void, base::Error>;

ModeResult check(Args args);
ModeResult stats(Args args);
ModeResult sign_in(Args args);
ModeResult sign_out(Args args);
ModeResult account(Args args);
ModeResult list_inputs(Args args);
ModeResult check_microphone(Args args);
ModeResult transcribe_file(Args args);
ModeResult transcribe_stream_file(Args args);
ModeResult encode_opus(Args args);
// The main window as the tooling runs declare it.
kelp::app::AppSpec talvo_app_spec();
// A UI tooling run; `args` start with the tooling option itself.
ModeResult tooling(Args args);

}  // namespace talvo::main::modes
