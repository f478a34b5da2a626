/*
 * Runs the URI list parser over a table of inputs and expected paths.
 */
#include "kelp/platform/uri_list.h"

#include <gtest/gtest.h>

namespace kelp::platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Each case compares the whole result, so order and omissions both count. In the malformed row, %2
// is cut short, %zz is not hexadecimal and %00 would put a NUL in the path, while %41 decodes to A
// and shows that parsing goes on after bad lines.
TEST(UriList, LocalFilePathsInOrder) {
  const struct Case {
    const char* name;
    std::string_view list;
    Paths want;
  } cases[] = {
      {"CR LF lines", "file:///home/a/one.txt\r\nfile:///tmp/two\r\n", {"/home/a/one.txt", "/tmp/two"}},
      {"bare LF and no final break", "file:///a\nfile:///b", {"/a", "/b"}},
      {"escapes undone", "file:///home/a/r%C3%A9sum%C3%A9%20final.pdf\r\n", {"/home/a/résumé final.pdf"}},
      {"localhost and an empty host", "file://localhost/x\r\nFILE://LOCALHOST/y\r\nfile:/z\r\n", {"/x", "/y", "/z"}},
      {"comments and blank lines skipped", "# from a file manager\r\n\r\nfile:///kept\r\n", {"/kept"}},
      {"other hosts and schemes left out", "file://elsewhere/x\r\nhttps://example.org/a\r\nfile:///ok\r\n", {"/ok"}},
      {"malformed escapes left out", "file:///a%2\r\nfile:///b%zz\r\nfile:///c%00d\r\nfile:///e%41\r\n", {"/eA"}},
      {"relative paths left out", "file:relative\r\nfile://localhost\r\n", {}},
      {"empty list", "", {}},
  };
  // The case name is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(file_paths_of_uri_list(c.list), c.want) << c.name;
}

}  // namespace
}  // namespace kelp::platform
