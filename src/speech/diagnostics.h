#pragma once
// The one line per process that the speech detector may write to standard error.

#include <string>

namespace talvo::speech {

// Writes `line` and a line break to standard error unless a speech-detector line
// has been written already in this process; returns whether it was written.
bool write_speech_diagnostic(const std::string& line);

// Test-only: as if no line had been written.
void reset_speech_diagnostic_for_tests();

}  // namespace talvo::speech
