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

// No path holds a NUL: one written raw in the address would cut the path short where it
// is opened ("/etc/passwd" for the "/etc/passwd\0.png" whose name was checked), so it is
// refused as the escaped one is, wherever it stands.
TEST(FileUri, ANulRawOrEscapedNamesNoFile) {
  using namespace std::string_view_literals;
  for (const std::string_view uri : {"file:///etc/passwd\0.png"sv, "file:///\0"sv, "file://\0/x"sv,
                                     "file://localhost/a\0b"sv, "file:/a\0"sv, "file:///a%00.png"sv}) {
    std::string shown;
    for (const char c : uri) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    EXPECT_EQ(path_of_file_uri(uri), std::nullopt) << shown;
  }
}

}  // namespace
}  // namespace base
