#pragma once
// Test helpers: a test ALSA configuration for this process, and standard error
// captured into a file that can be read while threads still write to it.

#include <alsa/asoundlib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include "talvo_build_paths.h"

namespace talvo::sounds::testing {

inline std::string testdata(const std::string& name) {
  return std::string(TALVO_SOURCE_DIR) + "/src/sounds/testing/" + name;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points ALSA at testing/<config> and, for the file output, at a fresh raw file.
class AlsaConfig {
 public:
  explicit AlsaConfig(const std::string& config) {
    char pattern[] = "/tmp/talvo-sounds-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    ::setenv("ALSA_CONFIG_PATH", testdata(config).c_str(), 1);
    ::setenv("TALVO_TEST_PCM_FILE", output().c_str(), 1);
  }
  ~AlsaConfig() {
    snd_config_update_free_global();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir() const { return dir_; }
  std::filesystem::path output() const { return dir_ / "pcm.raw"; }

 private:
  std::filesystem::path dir_;
};

// Standard error goes to a file until the capture ends.
class StderrFile {
 public:
  explicit StderrFile(std::filesystem::path path) : path_(std::move(path)) {
    saved_ = ::dup(2);
    std::FILE* f = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(f), 2);
    std::fclose(f);
  }
  ~StderrFile() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string text() const { return read_file(path_); }
  // Waits (bounded) until the text holds `lines` line breaks.
  // Without a deadline of its own: a line that never comes is the test runner's timeout.
  std::string wait_for_lines(int lines) const {
    while (true) {
      const std::string t = text();
      if (std::count(t.begin(), t.end(), '\n') >= lines) return t;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  std::filesystem::path path_;
  int saved_ = -1;
};

}  // namespace talvo::sounds::testing
