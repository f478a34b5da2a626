#pragma once
// The short cue sounds around a dictation, synthesised from small tone tables.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace talvo::sounds {

enum class CueKind : std::uint8_t { Start = 0, End = 1, Done = 2, Error = 3 };

std::string_view display_name(CueKind kind);

enum class Wave { sine, triangle };

struct Tone {
  float frequency;  // Hz
  float start;      // s
  float duration;   // s
  float amplitude;
};

struct CueDefinition {
  std::vector<Tone> tones;
  Wave wave = Wave::sine;
  std::optional<float> low_pass;  // one-pole cut-off, Hz
  float gain = 1;
};

const CueDefinition& cue_definition(CueKind kind);

// The cue as mono float samples at `rate` Hz (rate > 0).
std::vector<float> synthesize_cue(const CueDefinition& cue, std::uint32_t rate);

}  // namespace talvo::sounds
