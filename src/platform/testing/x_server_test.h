#pragma once
// A GoogleTest fixture that gives every test its own Xvfb.

#include <gtest/gtest.h>

#include "platform/testing/xvfb.h"

namespace talvo::fixtures {

class XServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string failure = xvfb_.start();
    ASSERT_EQ(failure, "") << "the test needs its own X server";
  }
  Xvfb xvfb_;
};

// Reads one CLIPBOARD target with xclip, an outside client.
inline Run xclip_read(const std::string& target = "") {
  std::vector<std::string> argv = {"xclip", "-o", "-selection", "clipboard"};
  if (!target.empty()) argv.insert(argv.end(), {"-t", target});
  return run_program(argv);
}

}  // namespace talvo::fixtures
