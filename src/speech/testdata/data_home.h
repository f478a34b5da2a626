/*
 * Makes a unique directory under /tmp, points HOME and XDG_DATA_HOME into it for the whole
 * process, and deletes the tree on destruction. The path methods just compute names; the
 * subfolders are not created here.
 */
#pragma once
// Test helper: a fresh data folder for one test, through HOME and XDG_DATA_HOME.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace talvo::speech::testing {

class DataHome {
 public:
  DataHome() {
    // mkdtemp overwrites the six X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/talvo-speech-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  ~DataHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path models() const { return root_ / "data" / "talvo" / "models"; }
  std::filesystem::path model() const { return models() / "silero-vad-v6.2-F32.gguf"; }
  std::filesystem::path partial() const { return models() / "silero-vad-v6.2-F32.partial"; }
  std::filesystem::path root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace talvo::speech::testing
