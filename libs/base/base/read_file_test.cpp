/*
 * Runs read_file on real paths in a temporary folder to show that the limit is inclusive and that
 * only an oversized file gives the FileTooLarge kind.
 */
#include "base/read_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/temp_dir.h"

namespace base {
namespace {

namespace fs = std::filesystem;

TEST(ReadFile, ReadsAFileUpToTheLimitAndRefusesALargerOneAsTooLarge) {
  testing::TempDir dir("read");
  const fs::path file = dir.path() / "record";
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // reads below. The NUL in the middle shows that content is not cut there.
  std::ofstream(file, std::ios::binary) << std::string("a\0b", 3);

  const struct {
    std::uintmax_t largest;
    bool read;
  } cases[] = {{3, true}, {100, true}, {2, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.largest);
    const auto text = read_file(file, c.largest);
    ASSERT_EQ(text.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(*text, std::string("a\0b", 3));
    } else {
      ASSERT_TRUE(text.error().is<FileTooLarge>());
      EXPECT_EQ(text.error().find<FileTooLarge>()->size, 3u);
    }
  }
}

TEST(ReadFile, AMissingFileOrAFolderFailsWithoutTheTooLargeKind) {
  testing::TempDir dir("read");
  for (const fs::path& path : {dir.path() / "absent", dir.path()}) {
    // The folder exists but is not a regular file, so it fails like the absent path.
    const auto text = read_file(path, 1u << 20);
    ASSERT_FALSE(text.has_value()) << path;
    EXPECT_FALSE(text.error().is<FileTooLarge>());
    EXPECT_NE(text.error().message().find(path.string()), std::string::npos);
  }
}

}  // namespace
}  // namespace base
