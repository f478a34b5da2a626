/*
 * Runs the network over audio, one window at a time, and turns the results into segments. step
 * builds a padded frame, takes STFT magnitudes, passes them through the encoder and one LSTM step,
 * and returns a speech probability. The tail of the last window and the LSTM state carry over
 * between calls, so windows must be given in order and reset must come before unrelated audio.
 * probabilities does this for a whole clip, and segments hands its output to find_segments.
 */
#include "silero_vad/session.h"

#include <algorithm>
#include <cmath>

namespace silero_vad {
namespace {

constexpr int kPadded = kContext + kWindow + kContext;  // reflect padding on the right
constexpr int kFrames = (kContext + kWindow + kContext - kFft) / kHop + 1;  // 4

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Conv1d with kernel 3 and padding 1, followed by ReLU. `in` is [channels][length].
std::vector<float> conv_relu(const Conv& conv, const std::vector<float>& in, int length, int& out_length) {
  // With kernel 3 and padding 1, the four encoder strides take the length from 4 to 4, 2, 1 and 1.
  out_length = (length + 2 - 3) / conv.stride + 1;
  std::vector<float> out(static_cast<std::size_t>(conv.out) * out_length);
  std::vector<float> acc(conv.out);
  for (int t = 0; t < out_length; ++t) {
    std::copy(conv.bias.begin(), conv.bias.end(), acc.begin());
    for (int i = 0; i < conv.in; ++i) {
      for (int k = 0; k < 3; ++k) {
        const int at = conv.stride * t + k - 1;
        // Taps that fall outside the input count as zeros, so skipping them is the padding.
        if (at < 0 || at >= length) continue;
        const float x = in[static_cast<std::size_t>(i) * length + at];
        const float* w = conv.weight.data() + static_cast<std::size_t>(i * 3 + k) * conv.out;
        // Adds one input value to all output channels at once, reading the weights in the order
        // they are stored.
        for (int o = 0; o < conv.out; ++o) acc[o] += w[o] * x;
      }
    }
    for (int o = 0; o < conv.out; ++o) out[static_cast<std::size_t>(o) * out_length + t] = std::max(acc[o], 0.0f);
  }
  return out;
}

}  // namespace

Session::Session(std::shared_ptr<const Model> model) : model_(std::move(model)) {}

void Session::reset() {
  context_.fill(0);
  h_.fill(0);
  c_.fill(0);
}

// The model pointer must not be null, as it is dereferenced without a check.
float Session::step(std::span<const float, kWindow> window) {
  const Model& m = *model_;

  // The carried-over context, the window, and a reflection of the end.
  std::array<float, kPadded> x;
  std::copy(context_.begin(), context_.end(), x.begin());
  std::copy(window.begin(), window.end(), x.begin() + kContext);
  // Mirrors around the last sample without repeating it: x[576] takes x[574], and x[639] takes
  // x[511].
  for (int j = 0; j < kContext; ++j) x[kContext + kWindow + j] = x[kContext + kWindow - 2 - j];
  // Keeps the last 64 samples of this window for the next call. It has to come after the old
  // context has been copied into `x`.
  std::copy(x.begin() + kWindow, x.begin() + kWindow + kContext, context_.begin());

  // STFT magnitude: [kBins][kFrames].
  std::vector<float> spectrum(static_cast<std::size_t>(kBins) * kFrames);
  std::array<float, 2 * kBins> acc;
  for (int t = 0; t < kFrames; ++t) {
    acc.fill(0);
    for (int k = 0; k < kFft; ++k) {
      const float s = x[t * kHop + k];
      const float* b = m.stft_basis.data() + static_cast<std::size_t>(k) * 2 * kBins;
      for (int c = 0; c < 2 * kBins; ++c) acc[c] += b[c] * s;
    }
    for (int f = 0; f < kBins; ++f) {
      // Entries below kBins are the real parts and the rest the imaginary parts, so bin f pairs
      // acc[f] with acc[129 + f].
      spectrum[static_cast<std::size_t>(f) * kFrames + t] = std::sqrt(acc[f] * acc[f] + acc[kBins + f] * acc[kBins + f]);
    }
  }

  std::vector<float> features = std::move(spectrum);
  int length = kFrames;
  for (const Conv& conv : m.encoder) {
    int out_length = 0;
    features = conv_relu(conv, features, length, out_length);
    length = out_length;
  }
  // The encoder ends with one frame of kHidden features.

  std::array<float, 4 * kHidden> gates;
  // The gate sums are finished for all units before the loop below overwrites h_, because each
  // gate depends on the whole previous hidden state.
  for (int g = 0; g < 4 * kHidden; ++g) gates[g] = m.b_ih[g] + m.b_hh[g];
  for (int j = 0; j < kHidden; ++j) {
    const float xi = features[j];
    const float hj = h_[j];
    const float* wi = m.w_ih.data() + static_cast<std::size_t>(j) * 4 * kHidden;
    const float* wh = m.w_hh.data() + static_cast<std::size_t>(j) * 4 * kHidden;
    for (int g = 0; g < 4 * kHidden; ++g) gates[g] += wi[g] * xi + wh[g] * hj;
  }
  float logit = m.out_bias;
  for (int j = 0; j < kHidden; ++j) {
    const float in = sigmoid(gates[j]);
    const float forget = sigmoid(gates[kHidden + j]);
    const float cell = std::tanh(gates[2 * kHidden + j]);
    const float out = sigmoid(gates[3 * kHidden + j]);
    // The new cell value must be in place before h_ is computed from it on the next line.
    c_[j] = forget * c_[j] + in * cell;
    h_[j] = out * std::tanh(c_[j]);
    logit += m.out_weight[j] * std::max(h_[j], 0.0f);
  }
  return sigmoid(logit);
}

std::expected<std::vector<float>, base::Error> Session::probabilities(std::span<const float> samples) {
  // Checked before anything is touched, so refused audio leaves the state as it was. A NaN let
  // through would stay in the LSTM state and spoil the windows after it.
  if (!std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); })) {
    return std::unexpected(base::Error("the audio holds a sample that is not a finite number"));
  }
  // Makes the result depend on these samples alone, not on earlier calls.
  reset();
  std::vector<float> probs;
  probs.reserve((samples.size() + kWindow - 1) / kWindow);
  std::array<float, kWindow> window;
  for (std::size_t start = 0; start < samples.size(); start += kWindow) {
    const std::size_t n = std::min<std::size_t>(kWindow, samples.size() - start);
    std::copy_n(samples.begin() + start, n, window.begin());
    // Fills up a short last window with zeros, which also clears samples left from the window
    // before. 1000 samples give two windows, the second with 488 samples and 24 zeros.
    std::fill(window.begin() + n, window.end(), 0.0f);
    probs.push_back(step(window));
  }
  return probs;
}

std::expected<std::vector<Segment>, base::Error> Session::segments(std::span<const float> samples,
                                                                   const Params& params) {
  auto probs = probabilities(samples);
  if (!probs) return std::unexpected(probs.error());
  // Passes the true sample count, not the padded one, so no segment ends beyond the audio.
  return find_segments(*probs, samples.size(), params, kSampleRate, kWindow);
}

}  // namespace silero_vad
