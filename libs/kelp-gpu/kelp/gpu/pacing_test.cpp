/*
 * Checks the text of each pacing mode through both the stream operator and `text`, and how writing
 * behaves on a stream with a field width or an error already set.
 */
#include "kelp/gpu/pacing.h"

#include <gtest/gtest.h>

#include <climits>
#include <iomanip>
#include <sstream>

namespace kelp::gpu {
namespace {

TEST(Pacing, EveryModeWritesItsText) {
  struct Case {
    Pacing pacing;
    const char* text;
  };
  const Case cases[] = {
      {{Pacing::Idle{}}, "idle"},
      {{Pacing::DisplayLink{}}, "display link"},
      {{Pacing::Unpaced{}}, "unpaced"},
      {{Pacing::Vsync{}}, "vsync"},
      {{Pacing::DisplayLinkFailed{0}}, "display link failed (0)"},
      {{Pacing::DisplayLinkFailed{-1}}, "display link failed (-1)"},
      {{Pacing::DisplayLinkFailed{INT32_MIN}}, "display link failed (-2147483648)"},
      {{Pacing::DisplayLinkFailed{INT32_MAX}}, "display link failed (2147483647)"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    out << c.pacing;
    EXPECT_EQ(out.str(), c.text);
    EXPECT_EQ(c.pacing.text(), c.text);
  }
}

TEST(Pacing, FieldWidthAndFillAreIgnored) {
  std::ostringstream out;
  // The width of 10 must neither pad "vsync" with five stars nor stay behind to pad the bar that
  // follows.
  out << std::setw(10) << std::right << std::setfill('*') << Pacing{Pacing::Vsync{}} << "|";
  EXPECT_EQ(out.str(), "vsync|");
}

TEST(Pacing, FailedSinkIsPassedOn) {
  std::ostringstream out;
  // With the error set beforehand, nothing may be written and the error must still be there
  // afterwards.
  out.setstate(std::ios::badbit);
  EXPECT_TRUE(Pacing{Pacing::Idle{}}.fmt(out).bad());
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kelp::gpu
