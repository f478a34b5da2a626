/*
 * Maps result codes 0 to -7 to fixed texts with one switch; every other value, including a
 * positive one such as a byte count, gets the default text, so the result is never empty.
 */
#include "talvo_audio/encode/opus_error.h"

namespace talvo_audio::encode {

std::string opus_error_text(int code) {
  switch (code) {
    case 0: return "No error";
    case -1: return "One or more invalid/out of range arguments";
    case -2: return "Not enough bytes allocated in the buffer";
    case -3: return "An internal error was detected";
    case -4: return "The compressed data passed is corrupted";
    case -5: return "Invalid/unsupported request number";
    case -6: return "An encoder or decoder structure is invalid or already freed";
    case -7: return "Memory allocation has failed";
    default: return "Unknown error";
  }
}

}  // namespace talvo_audio::encode
