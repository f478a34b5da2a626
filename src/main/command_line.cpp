/*
 * Matches the first command-line argument against two fixed tables: one pairs an option with the
 * function that runs it, the other lists the options of UI tooling runs. Both compare whole
 * strings, so "--check" does not match "--check-microphone" and an option with "=value" attached
 * matches nothing.
 */
#include "main/command_line.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talvo::main {

std::optional<ModeFunction> find_mode(std::string_view option) {
  // The array size is written out, so a new entry needs the count raised too.
  static constexpr std::array<std::pair<std::string_view, ModeFunction>, 10> kModes{{
      {"--check", &modes::check},
      {"--stats", &modes::stats},
      {"--sign-in", &modes::sign_in},
      {"--sign-out", &modes::sign_out},
      {"--account", &modes::account},
      {"--list-inputs", &modes::list_inputs},
      {"--check-microphone", &modes::check_microphone},
      {"--transcribe-file", &modes::transcribe_file},
      {"--transcribe-stream-file", &modes::transcribe_stream_file},
      {"--encode-opus", &modes::encode_opus},
  }};
  for (const auto& [name, run] : kModes) {
    if (name == option) return run;
  }
  return std::nullopt;
}

bool is_tooling_option(std::string_view option) {
  static constexpr std::array<std::string_view, 8> kTooling{"--snap",   "--tree",   "--trace",       "--strip",
                                                            "--frames", "--script", "--list-scenes", "--desktop"};
  return std::find(kTooling.begin(), kTooling.end(), option) != kTooling.end();
}

}  // namespace talvo::main
