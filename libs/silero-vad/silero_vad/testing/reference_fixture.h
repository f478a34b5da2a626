#pragma once
// Test helper: builds (once per build tree) the converted model and the reference
// clips with make_fixtures.sh and reads them back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "talvo_build_paths.h"

namespace silero_vad::testing {

// The fixture folder, built on first use; fails the calling test when it cannot be built.
inline std::string reference_dir() {
  static const std::string dir = [] {
    const std::string out = std::string(TALVO_BINARY_DIR) + "/silero-vad-fixtures";
    const std::string command = std::string(TALVO_SOURCE_DIR) + "/libs/silero-vad/silero_vad/testing/make_fixtures.sh '" + out + "'";
    const int rc = std::system(command.c_str());
    return rc == 0 ? out : std::string();
  }();
  if (dir.empty()) ADD_FAILURE() << "make_fixtures.sh could not build the model and reference clips (needs npm, node, python3-onnx, espeak-ng, sox)";
  return dir;
}

inline std::vector<float> read_f32(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out(raw.size() / sizeof(float));
  std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
  return out;
}

inline std::vector<float> read_probabilities(const std::string& path) {
  std::ifstream in(path);
  std::vector<float> out;
  for (float p; in >> p;) out.push_back(p);
  return out;
}

}  // namespace silero_vad::testing
