#pragma once
// What the speech detector model must be and where it is fetched from.

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::speech {

inline constexpr std::string_view kModelFileName = "silero-vad-v6.2-F32.gguf";
inline constexpr std::string_view kLicenseFileName = "silero-vad-LICENSE";

struct ModelSources {
  // Full addresses of the model file, tried in this order; an empty one is not configured.
  std::string hub_url;
  std::string service_url;
  std::uint64_t size = 0;
  // 64 lower-case hexadecimal digits.
  std::string sha256;
};

// The built-in sources and pin (or those set for a test).
ModelSources model_sources();
// The built-in sources and pin, whatever a test set.
ModelSources built_in_model_sources();

// Test-only: replaces the sources and the pin for this process. The program itself
// never calls this; call it before any speech-detector thread starts.
void set_model_sources_for_tests(ModelSources sources);

}  // namespace talvo::speech
