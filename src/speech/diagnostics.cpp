/*
 * Lets one line per process reach standard error: an atomic flag admits the first caller, and
 * later ones get false.
 */
#include "speech/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace talvo::speech {
namespace {
std::atomic<bool> message_printed{false};
}  // namespace

bool write_speech_diagnostic(const std::string& line) {
  if (message_printed.exchange(true)) return false;
  std::fprintf(stderr, "%s\n", line.c_str());
  return true;
}

void reset_speech_diagnostic_for_tests() { message_printed.store(false); }

}  // namespace talvo::speech
