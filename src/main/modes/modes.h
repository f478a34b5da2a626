#pragma once
// The command-line modes: each prints its result on standard output and
// succeeds, or returns the error that the entry prints after "Error: ".
// `args` are the process arguments after the mode's own option.

#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/error.h"
#include "kelp/app/app.h"
#include "kelp/tooling/tooling_args.h"

namespace talvo::main::controller {
class WindowHub;
}  // namespace talvo::main::controller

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
// A UI tooling run over the application's windows as the windowed start
// declares them (`windows`, the main window with the pill overlay, over
// `hub`), with the run's options.
std::expected<void, base::Error> run_tooling(kelp::app::AppSpec windows,
                                             const std::shared_ptr<controller::WindowHub>& hub,
                                             kelp::tooling::ToolingArgs options);

}  // namespace talvo::main::modes
