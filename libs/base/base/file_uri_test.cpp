#include "base/file_uri.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FileUri, TheLocalPathItNames) {
  const struct Case {
    std::string_view uri;
    std::optional<std::string> want;
  } cases[] = {
      {"file:///home/a/one.txt", "/home/a/one.txt"},
      {"file:///home/a/r%C3%A9sum%C3%A9%20final.pdf", "/home/a/résumé final.pdf"},
      {"file://localhost/x", "/x"},
      {"FILE://LOCALHOST/y", "/y"},
      {"file:/z", "/z"},
      {"file://elsewhere/x", std::nullopt},
      {"https://example.org/a", std::nullopt},
      {"/plain/path", std::nullopt},
      {"file:relative", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///b%zz", std::nullopt},
      {"file:///c%00d", std::nullopt},
      {"file:///e%41", "/eA"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(path_of_file_uri(c.uri), c.want) << c.uri;
}

}  // namespace
}  // namespace base
