/*
 * Checks that the width list comes back ascending and without duplicates, that an empty list stays
 * empty, and that the closing line prints the element count and each width with one decimal.
 */
#include "kelp/export/html_command.h"

#include <gtest/gtest.h>

namespace kelp::export_ {
namespace {

TEST(ExportHtmlCommand, WidthsAndTheClosingLine) {
  EXPECT_EQ(html_widths({1000, 360, 640, 360}), (std::vector<float>{360, 640, 1000}));
  EXPECT_EQ(html_widths({}), std::vector<float>{});
  const std::vector<float> widths = html_widths({1000, 360, 640, 360});
  EXPECT_EQ(wrote_message("page.html", 12, widths), "kelp: wrote page.html (12 elements, widths [360.0, 640.0, 1000.0])\n");
  const std::vector<float> half = {360.5f};
  EXPECT_EQ(wrote_message("p", 0, half), "kelp: wrote p (0 elements, widths [360.5])\n");
}

}  // namespace
}  // namespace kelp::export_
