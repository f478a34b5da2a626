#pragma once
// A text spoken by espeak-ng, as the 48 kHz mono 16-bit samples a microphone
// would deliver; the files it goes through are made in `dir`.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "main/testing/file_bytes.h"

namespace talvo::main::testing {

// Empty when espeak-ng or sox failed.
inline std::vector<std::int16_t> spoken_samples(const std::string& text, const std::filesystem::path& dir) {
  const auto wav = dir / "speech.wav", raw = dir / "speech.raw";
  if (fixtures::run_program({"espeak-ng", "-w", wav.string(), text}).status != 0) return {};
  if (fixtures::run_program({"sox", wav.string(), "-r", "48000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t",
                             "raw", raw.string()})
          .status != 0) {
    return {};
  }
  const auto bytes = read_whole_file(raw);
  if (!bytes) return {};
  std::vector<std::int16_t> samples(bytes->size() / 2);
  std::memcpy(samples.data(), bytes->data(), samples.size() * 2);
  return samples;
}

}  // namespace talvo::main::testing
