/*
 * Gives tests the bytes of a font by name: crafted() asks crafted_dir() for the directory, which
 * runs the generating script at most once per process, then reads the file whole. Failures are
 * recorded in the running test and an empty result is returned, so the test itself goes on.
 */
#pragma once
// Test helper: the crafted fonts, generated once per build tree with python3-fonttools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "talvo_build_paths.h"

namespace kelp::text::testdata {

inline std::string crafted_dir() {
  static const std::string dir = [] {
    std::string out = std::string(TALVO_BINARY_DIR) + "/kelp-test-fonts";
    std::filesystem::create_directories(out);
    // This one file stands for the whole set: while it exists the script is not run, even after
    // the script changes.
    if (std::filesystem::exists(out + "/strike.ttf")) return out;
    std::string script = std::string(TALVO_SOURCE_DIR) + "/libs/kelp-text/kelp/text/testing/make_fonts.py";
    // Debian's interpreter carries python3-fonttools; a PATH python3 may not.
    for (const char* py : {"/usr/bin/python3", "python3"}) {
      std::string cmd = std::string(py) + " '" + script + "' '" + out + "' 2>/dev/null";
      if (std::system(cmd.c_str()) == 0) return out;
    }
    // The empty result is kept as well, so later calls report the failure without trying the
    // interpreters again.
    return std::string();
  }();
  if (dir.empty()) ADD_FAILURE() << "cannot generate the crafted fonts: python3 with fontTools is needed";
  return dir;
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> crafted(const std::string& name) {
  auto bytes = read_file(crafted_dir() + "/" + name);
  if (bytes.empty()) ADD_FAILURE() << "crafted font missing: " << name;
  return bytes;
}

}  // namespace kelp::text::testdata
