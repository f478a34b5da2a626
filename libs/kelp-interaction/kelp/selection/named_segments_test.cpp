/*
 * Checks the comparison in both outcomes and the order in which segments come out, with index
 * segments at the start, middle and end of a path.
 */
#include "kelp/selection/named_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::selection::key_path {
namespace {

TEST(KeyPath, NamedSegmentsEqual) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"list/#3/row", "list/row", true},
      {"#0/list/#3/row/#1", "list/row", true},
      {"list/row", "list/row/", false},  // the trailing empty segment counts
      {"/a", "a", false},
      {"a//b", "a/b", false},
      {"", "", true},
      {"", "#0", false},  // one empty segment against none
      {"list/row", "list/rows", false},
  };
  // The two paths are printed on a mismatch because the cases share one assertion and its line
  // number.
  for (const Case& c : cases) {
    EXPECT_EQ(named_segments_equal(named_segments(c.a), named_segments(c.b)), c.equal) << c.a << " | " << c.b;
  }
}

TEST(KeyPath, NamedSegmentsInOrder) {
  NamedSegments s = named_segments("/app/#2/row-1/");
  std::vector<std::string_view> got;
  while (const std::optional<std::string_view> seg = s.next()) got.push_back(*seg);
  // The leading slash gives the first empty string and the trailing one the last.
  EXPECT_EQ(got, (std::vector<std::string_view>{"", "app", "row-1", ""}));
}

}  // namespace
}  // namespace kelp::selection::key_path
