#pragma once
// One text context for every test of a suite: making a context loads the
// bundled fonts, which one per test would repeat. `Suite` keeps each suite's
// context its own when several suites run in one process.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kelp/text/text_cx.h"

namespace kelp::text::testing {

template <class Suite>
class SharedTextCx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cx_ = std::make_unique<TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter");
  }
  static void TearDownTestSuite() { cx_.reset(); }
  inline static std::unique_ptr<TextCx> cx_;
};

}  // namespace kelp::text::testing
