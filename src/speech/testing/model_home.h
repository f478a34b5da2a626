#pragma once
// Test helper: the speech detector's model files inside a fresh data folder.

#include <filesystem>

#include "base/testing/data_home.h"

namespace talvo::speech::testing {

class ModelHome {
 public:
  std::filesystem::path models() const { return home_.data_dir() / "models"; }
  std::filesystem::path model() const { return models() / "silero-vad-v6.2-F32.gguf"; }
  std::filesystem::path partial() const { return models() / "silero-vad-v6.2-F32.partial"; }
  const std::filesystem::path& root() const { return home_.root(); }

 private:
  base::testing::DataHome home_;
};

}  // namespace talvo::speech::testing
