#include "kelp/platform/uri_list.h"

#include <gtest/gtest.h>

namespace kelp::platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(UriList, LocalFilePathsInOrder) {
  const struct Case {
    const char* name;
    std::string_view list;
    Paths want;
  } cases[] = {
      {"CR LF lines", "file:///home/a/one.txt\r\nfile:///tmp/two\r\n", {"/home/a/one.txt", "/tmp/two"}},
      {"bare LF and no final break", "file:///a\nfile:///b", {"/a", "/b"}},
      {"escapes undone", "file:///home/a/r%C3%A9sum%C3%A9%20final.pdf\r\n", {"/home/a/résumé final.pdf"}},
      {"comments and blank lines skipped", "# from a file manager\r\n\r\nfile:///kept\r\n", {"/kept"}},
      {"other hosts and schemes left out", "file://elsewhere/x\r\nhttps://example.org/a\r\nfile:///ok\r\n", {"/ok"}},
      {"a malformed escape leaves out its line only", "file:///a%2\r\nfile:///e%41\r\n", {"/eA"}},
      {"empty list", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(file_paths_of_uri_list(c.list), c.want) << c.name;
}

// A NUL, raw or escaped, names no file: the line holding it is left out, and a path
// holding one is not offered (its escaped form would name a shorter path to a reader that
// stops at the NUL).
TEST(UriList, ANulLeavesOutItsLineAndItsPath) {
  using namespace std::string_view_literals;
  EXPECT_EQ(file_paths_of_uri_list("file:///etc/passwd\0.png\r\nfile:///kept\r\nfile:///a%00b\r\n"sv), Paths{"/kept"});
  EXPECT_EQ(uri_list_of_paths({std::string("/etc/passwd\0.png", 16), "/kept"}), "file:///kept\r\n");
}

// What the worker offers for copied files reads back as the same paths.
TEST(UriList, PathsMadeIntoAListReadBackWhole) {
  const std::vector<std::string> paths = {"/home/a/résumé final.pdf", "relative/skipped", "/tmp/100%#?.txt", "/plain"};
  const std::string list = uri_list_of_paths(paths);
  EXPECT_EQ(list,
            "file:///home/a/r%C3%A9sum%C3%A9%20final.pdf\r\nfile:///tmp/100%25%23%3F.txt\r\nfile:///plain\r\n");
  EXPECT_EQ(file_paths_of_uri_list(list), (Paths{"/home/a/résumé final.pdf", "/tmp/100%#?.txt", "/plain"}));
  EXPECT_EQ(uri_list_of_paths({}), "");
}

}  // namespace
}  // namespace kelp::platform
