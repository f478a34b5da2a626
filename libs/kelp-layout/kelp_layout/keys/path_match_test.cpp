/*
 * Table tests for matching a written key path against a node's own key, against an anchor, and for
 * finding a needle after a "/". Each table row gives the arguments and the expected answer, and a
 * failing row prints its query and path.
 */
#include "kelp_layout/keys/path_match.h"

#include <gtest/gtest.h>

namespace kelp_layout {
namespace {

struct KeyCase {
  const char* query;
  const char* path;
  std::optional<std::string_view> own_key;
  bool match;
};

// In the first row, cutting "/title" leaves "list" and "root/list/#2"; "#2" is skipped, "list"
// equals "list", and the query runs out first, so it matches.
TEST(PathMatchesKey, Cases) {
  const KeyCase cases[] = {
      {"list/title", "root/list/#2/title", "title", true},
      {"list/title", "root/list/panel/title", "title", false},
      {"title", "root/anything/title", "title", true},
      {"title", "unrelated", "title", true},  // the query is the own key: the path is not read
      {"list/#3/title", "root/list/#3/title", "title", false},
      {"list/title", "root/list/title", std::nullopt, false},
      {"a/b/c", "x/a/b/c", "b/c", true},  // an own key holding "/"
      {"root/list/title", "list/title", "title", false},  // the path runs out
      {"list/title", "title", "title", false},            // nothing before the key in the path
      {"listtitle", "root/listtitle", "title", false},    // no "/" before the key
      {"a//title", "a//#1/title", "title", true},         // empty segments count
      {"x/title", "x/#/title", "title", true},
      {"#1/title", "#1/title", "title", false},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(path_matches_key(c.query, c.path, c.own_key), c.match) << c.query << " ~ " << c.path;
  }
}

struct AnchorCase {
  const char* query;
  const char* path;
  const char* anchor;
  bool match;
};

// The anchor is cut from the query only, so the whole path is compared: "root/para/link" leaves
// "root/para", and the path "para" has no segment left for "root".
TEST(PathMatchesAnchor, Cases) {
  const AnchorCase cases[] = {
      {"link", "root/para", "link", true},
      {"para/link", "root/#0/para", "link", true},
      {"para/link", "root/para/#1", "link", true},
      {"other/link", "root/para", "link", false},
      {"link2", "root/para", "link", false},
      {"root/para/link", "para", "link", false},
  };
  for (const AnchorCase& c : cases) {
    EXPECT_EQ(path_matches_anchor(c.query, c.path, c.anchor), c.match) << c.query << " ~ " << c.path;
  }
}

TEST(EndsWithSegment, PartsAfterASlash) {
  EXPECT_TRUE(key_index::ends_with_segment("a/b/c", "c"));
  EXPECT_TRUE(key_index::ends_with_segment("a/b/c", "b/c"));
  // No "/" comes before the whole text, so a needle equal to it is not found.
  EXPECT_FALSE(key_index::ends_with_segment("a/b/c", "a/b/c"));
  EXPECT_FALSE(key_index::ends_with_segment("abc", "c"));
  EXPECT_FALSE(key_index::ends_with_segment("a/bc", "c"));
}

}  // namespace
}  // namespace kelp_layout
