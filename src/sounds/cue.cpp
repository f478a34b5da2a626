#include "sounds/cue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvo::sounds {
namespace {

constexpr float kAttack = 0.003f;
constexpr float kRelease = 0.004f;  // time constant of the exponential release
constexpr float kTail = 0.014f;     // release tail added to each tone
constexpr float kEndFade = 0.008f;  // raised-cosine fade, at most a third of a tone
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

const CueDefinition kStart{{{350, 0, 0.032f, 0.75f}, {525, 0.05f, 0.04f, 1.0f}}, Wave::sine, std::nullopt, 0.2051f};
const CueDefinition kEnd{{{525, 0, 0.035f, 0.8f}, {350, 0.06f, 0.09f, 1.0f}}, Wave::sine, std::nullopt, 0.1268f};
const CueDefinition kDone{{{440, 0, 0.04f, 1.0f}, {440, 0.08f, 0.12f, 1.0f}, {440, 0.24f, 0.04f, 1.0f}},
                          Wave::sine, std::nullopt, 0.0946f};
const CueDefinition kError{
    {{330, 0, 0.08f, 0.6f}, {311, 0, 0.08f, 0.6f}, {294, 0.12f, 0.11f, 0.6f}, {277, 0.12f, 0.11f, 0.6f}},
    Wave::triangle, 1800.0f, 0.1581f};

}  // namespace

std::string_view display_name(CueKind kind) {
  switch (kind) {
    case CueKind::Start: return "Start";
    case CueKind::End: return "End";
    case CueKind::Done: return "Done";
    case CueKind::Error: return "Error";
  }
  return "Unknown";
}

const CueDefinition& cue_definition(CueKind kind) {
  switch (kind) {
    case CueKind::Start: return kStart;
    case CueKind::End: return kEnd;
    case CueKind::Done: return kDone;
    case CueKind::Error: return kError;
  }
  return kStart;
}

std::vector<float> synthesize_cue(const CueDefinition& cue, std::uint32_t rate) {
  const float r = static_cast<float>(rate);
  float longest = 0;
  for (const Tone& tone : cue.tones) longest = std::max(longest, tone.start + tone.duration + kTail);
  const auto n = static_cast<std::size_t>(std::ceil(r * longest));
  std::vector<float> out(n, 0.0f);
  const auto fade = static_cast<std::size_t>(std::round(kEndFade * r));

  for (const Tone& tone : cue.tones) {
    const auto m = static_cast<std::size_t>(std::round((tone.duration + kTail) * r));
    const auto first = static_cast<std::size_t>(std::round(tone.start * r));
    if (first >= n) continue;
    const std::size_t fade_length = std::min(fade, m / 3);
    const float step = kTwoPi * tone.frequency / r;
    float phase = 0;
    for (std::size_t i = 0; i < m && first + i < n; ++i) {
      const float t = static_cast<float>(i) / r;
      float envelope;
      if (t < kAttack) {
        envelope = t / kAttack;
      } else if (t < tone.duration + kAttack) {
        envelope = 1;
      } else {
        envelope = std::exp((t - kAttack - tone.duration) / -kRelease);
      }
      if (i >= m - fade_length) {
        const float x = (static_cast<float>(fade_length) + static_cast<float>(i) - static_cast<float>(m)) /
                        static_cast<float>(fade_length);
        envelope *= 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * x);
      }
      phase = std::fmod(phase + step, kTwoPi);
      float wave = std::sin(phase);
      if (cue.wave == Wave::triangle) wave = std::asin(wave) * 2.0f / std::numbers::pi_v<float>;
      out[first + i] += envelope * wave * tone.amplitude;
    }
  }

  if (cue.low_pass) {
    const float alpha = 1.0f - std::exp(-kTwoPi * *cue.low_pass / r);
    float y = 0;
    for (float& x : out) {
      y = y + (x - y) * alpha;
      x = y;
    }
  }
  for (float& x : out) x *= cue.gain;
  return out;
}

}  // namespace talvo::sounds
