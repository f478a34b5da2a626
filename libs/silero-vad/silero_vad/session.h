#pragma once
// A voice-activity session: the network's recurrent state over a stream of
// 16 kHz audio, one speech probability per 512-sample window.

#include <array>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"
#include "silero_vad/model.h"
#include "silero_vad/segments.h"

namespace silero_vad {

class Session {
 public:
  explicit Session(std::shared_ptr<const Model> model);

  // Clears the recurrent state and the carried-over samples.
  void reset();
  // The speech probability of the next window of kWindow samples.
  float step(std::span<const float, kWindow> window);
  // Resets, then one probability per window of `samples`; a short last window is
  // padded with zeros. Non-finite samples are refused.
  std::expected<std::vector<float>, base::Error> probabilities(std::span<const float> samples);
  // Resets, then the speech segments of `samples` under `params`.
  std::expected<std::vector<Segment>, base::Error> segments(std::span<const float> samples, const Params& params);

 private:
  std::shared_ptr<const Model> model_;
  std::array<float, kContext> context_{};
  std::array<float, kHidden> h_{};
  std::array<float, kHidden> c_{};
};

}  // namespace silero_vad
