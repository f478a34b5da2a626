#pragma once
// What the first command-line argument asks for.

#include <optional>
#include <string_view>

#include "main/modes/modes.h"

namespace talvo::main {

inline constexpr std::string_view kOptionsMessage =
    "Options: --check, --stats, --sign-in, --sign-out, --account, --list-inputs, --check-microphone [device-id], "
    "--transcribe-file path.wav, --transcribe-stream-file path.wav, --encode-opus input.wav output.opus, --inspect";

using ModeFunction = modes::ModeResult (*)(modes::Args);

// The mode named by `option` exactly (case-sensitive), if any.
std::optional<ModeFunction> find_mode(std::string_view option);
// The options that start a UI tooling run.
bool is_tooling_option(std::string_view option);

}  // namespace talvo::main
