/*
 * Turns a parsed GGUF file into a Model whose weights are ready for the inference loops. from_gguf
 * looks up each tensor by name through find, which insists on an exact shape, and then copies or
 * transposes the data. The first tensor that is absent or misshapen ends the load with an error,
 * so a caller gets a complete model or none. load adds reading the file from disk in front of
 * that.
 */
#include "silero_vad/model.h"

#include <cstdint>
#include <span>

namespace silero_vad {
namespace {

// Joins the dimensions with "x" in GGUF order, so {256, 1, 258} gives "256x1x258". An empty list
// gives an empty string.
std::string shape_text(const std::vector<std::uint64_t>& dims) {
  std::string text;
  for (auto d : dims) text += (text.empty() ? "" : "x") + std::to_string(d);
  return text;
}

// The tensor `name` with exactly the shape `dims` (GGUF order, innermost first).
std::expected<const GgufTensor*, base::Error> find(const Gguf& file, const std::string& name,
                                                  std::vector<std::uint64_t> dims) {
  const GgufTensor* t = file.tensor(name);
  if (t == nullptr) return std::unexpected(base::Error("the model has no tensor " + name));
  if (t->dims != dims) {
    return std::unexpected(base::Error("the model tensor " + name + " has shape " + shape_text(t->dims) +
                                       ", expected " + shape_text(dims)));
  }
  return t;
}

// Row-major [rows][cols] to [cols][rows].
std::vector<float> transpose(std::span<const float> m, std::size_t rows, std::size_t cols) {
  std::vector<float> out(m.size());
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) out[c * rows + r] = m[r * cols + c];
  return out;
}

}  // namespace

std::expected<std::shared_ptr<const Model>, base::Error> Model::from_gguf(const Gguf& file) {
  auto model = std::make_shared<Model>();
  // A file that names no architecture is let through and judged by its tensors alone; only a
  // different name is refused.
  if (auto arch = file.text("general.architecture"); arch && *arch != "silero-vad") {
    return std::unexpected(base::Error("the model is a " + *arch + " model, not a Silero voice-activity model"));
  }

  auto basis = find(file, "stft.forward_basis_buffer", {kFft, 1, 2 * kBins});
  if (!basis) return std::unexpected(basis.error());
  // Dimensions are listed innermost first, so the data is 258 rows of 256 taps. Transposing puts
  // all 258 outputs of one tap side by side, the order in which Session::step walks them.
  model->stft_basis = transpose((*basis)->data, 2 * kBins, kFft);

  // Each layer's input count must equal the output count of the layer before it, and the last must
  // give kHidden features for the LSTM.
  const int ins[4] = {kBins, 128, 64, 64};
  const int outs[4] = {128, 64, 64, 128};
  const int strides[4] = {1, 2, 2, 1};
  for (int l = 0; l < 4; ++l) {
    const std::string prefix = "encoder." + std::to_string(l) + ".reparam_conv.";
    // The casts are needed because a non-constant int may not be narrowed to an unsigned type
    // inside the braces below.
    const auto in = static_cast<std::uint64_t>(ins[l]), out = static_cast<std::uint64_t>(outs[l]);
    auto w = find(file, prefix + "weight", {3, in, out});
    if (!w) return std::unexpected(w.error());
    auto b = find(file, prefix + "bias", {out});
    if (!b) return std::unexpected(b.error());
    Conv& conv = model->encoder[l];
    conv.in = ins[l];
    conv.out = outs[l];
    conv.stride = strides[l];
    // [out][in * 3] becomes [in * 3][out].
    conv.weight = transpose((*w)->data, out, in * 3);
    conv.bias = (*b)->data;
  }

  auto w_ih = find(file, "decoder.rnn.weight_ih", {kHidden, 4 * kHidden});
  if (!w_ih) return std::unexpected(w_ih.error());
  auto w_hh = find(file, "decoder.rnn.weight_hh", {kHidden, 4 * kHidden});
  if (!w_hh) return std::unexpected(w_hh.error());
  auto b_ih = find(file, "decoder.rnn.bias_ih", {4 * kHidden});
  if (!b_ih) return std::unexpected(b_ih.error());
  auto b_hh = find(file, "decoder.rnn.bias_hh", {4 * kHidden});
  if (!b_hh) return std::unexpected(b_hh.error());
  // Stored as 512 gate rows of 128 inputs; afterwards the 512 gate weights of one input lie
  // together.
  model->w_ih = transpose((*w_ih)->data, 4 * kHidden, kHidden);
  model->w_hh = transpose((*w_hh)->data, 4 * kHidden, kHidden);
  model->b_ih = (*b_ih)->data;
  model->b_hh = (*b_hh)->data;

  auto ow = find(file, "decoder.decoder.2.weight", {1, kHidden, 1});
  if (!ow) return std::unexpected(ow.error());
  auto ob = find(file, "decoder.decoder.2.bias", {1});
  if (!ob) return std::unexpected(ob.error());
  // A single output row is already a flat run of kHidden values, so it needs no transpose.
  model->out_weight = (*ow)->data;
  model->out_bias = (*ob)->data[0];
  return std::shared_ptr<const Model>(std::move(model));
}

std::expected<std::shared_ptr<const Model>, base::Error> Model::load(const std::string& path) {
  auto file = Gguf::read_file(path);
  if (!file) return std::unexpected(file.error());
  return from_gguf(*file);
}

}  // namespace silero_vad
