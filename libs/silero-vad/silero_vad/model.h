#pragma once
// The weights of the 16 kHz Silero voice-activity network, checked for shape
// and laid out for the inner loops of the network.

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "silero_vad/gguf.h"

namespace silero_vad {

inline constexpr int kSampleRate = 16000;
inline constexpr int kWindow = 512;       // samples judged per step
inline constexpr int kContext = 64;       // samples carried over from the previous step
inline constexpr int kFft = 256;          // STFT frame length
inline constexpr int kHop = 128;
inline constexpr int kBins = kFft / 2 + 1;  // 129
inline constexpr int kHidden = 128;

// One convolution of the encoder: kernel 3, padding 1.
struct Conv {
  int in = 0;
  int out = 0;
  int stride = 1;
  // weight[(i * 3 + k) * out + o]: input channel and tap outermost, so that the
  // inner loop runs over output channels.
  std::vector<float> weight;
  std::vector<float> bias;
};

struct Model {
  // basis[k * 2 * kBins + c]: the STFT kernels (real then imaginary parts), tap outermost.
  std::vector<float> stft_basis;
  std::array<Conv, 4> encoder;
  // LSTM cell, gates in the order input, forget, cell, output; w_*[j * 4 * kHidden + g].
  std::vector<float> w_ih, w_hh, b_ih, b_hh;
  std::vector<float> out_weight;  // kHidden
  float out_bias = 0;

  static std::expected<std::shared_ptr<const Model>, base::Error> from_gguf(const Gguf& file);
  static std::expected<std::shared_ptr<const Model>, base::Error> load(const std::string& path);
};

}  // namespace silero_vad
