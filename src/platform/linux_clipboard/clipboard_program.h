#pragma once
// The clipboard programs wl-paste and wl-copy: started without a shell, with
// the application's secrets removed from their environment.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/run_program.h"

namespace talvo::platform {

// The application's environment without OPENAI_API_KEY and TALVO_API_TOKEN;
// with LC_ALL=C when `c_locale` is set (for wl-paste).
std::vector<std::string> clipboard_program_environment(bool c_locale);

// How wl-paste ended and what it wrote.
using base::ExitStatus;
using base::ProgramOutput;

// Runs `wl-paste --list-types` to its end; a child still running at `deadline` is killed.
std::expected<ProgramOutput, base::Error> list_clipboard_types(std::chrono::steady_clock::time_point deadline);

// The MIME types named by a listing; an empty list when the clipboard is empty.
std::expected<std::vector<std::string>, base::Error> clipboard_types_from(
    const std::expected<ProgramOutput, base::Error>& listing);

// Places `text` on the clipboard through wl-copy, waiting up to two seconds.
std::expected<void, base::Error> run_wl_copy(std::string_view text);

}  // namespace talvo::platform
