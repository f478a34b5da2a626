/*
 * Runs replacements in temporary folders and checks the destination's content as well as the
 * folder's listing, where a leftover temporary would show up as an extra name. Failures are
 * provoked with a file size limit and a missing folder, and their messages are compared with the
 * standard library's text for the same error.
 */
#include "base/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives nullopt, which keeps an absent file distinct from an empty
// one.
std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted before they are compared
  // with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReplacement, ReplacesTheFileWithTheNewBytesAndLeavesNothingElse) {
  testing::TempDir dir("replace");
  const fs::path file = dir.path() / "out.opus";
  std::ofstream(file) << std::string(5000, 'x');
  ASSERT_TRUE(replace_file(file, "new bytes", 0600));
  EXPECT_EQ(contents(file), "new bytes");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.opus"});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mode comes from the new temporary, not from the file replaced; a umask such as 022 takes
  // nothing from 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A full disk: the write of the temporary fails, and neither an existing file
// nor an absent one changes.
TEST(FileReplacement, AFailedWriteKeepsWhatWasThere) {
  testing::TempDir dir("replace-full");
  const fs::path existing = dir.path() / "existing";
  const fs::path absent = dir.path() / "absent";
  std::ofstream(existing) << "old";
  for (const fs::path& file : {existing, absent}) {
    SCOPED_TRACE(file.filename().string());
    // This is nullopt for the absent file, so the comparison after the failure also shows that
    // none was created.
    const std::optional<std::string> before = contents(file);
    std::expected<void, Error> written;
    {
      testing::FileSizeLimit full_disk(1000);
      // Writing 4000 bytes against a limit of 1000 fails with EFBIG, and write() then removes the
      // temporary.
      written = replace_file(file, std::string(4000, 'n'));
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), std::make_error_code(std::errc::file_too_large).message());
    EXPECT_EQ(contents(file), before);
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"existing"});
}

TEST(FileReplacement, WithoutACommitTheDestinationIsUntouched) {
  testing::TempDir dir("replace-abandon");
  const fs::path file = dir.path() / "file";
  std::ofstream(file) << "old";
  {
    auto replacement = FileReplacement::begin(file);
    ASSERT_TRUE(replacement);
    // No commit follows, so the destructor at the end of this block has to close and remove the
    // temporary.
    ASSERT_TRUE(replacement->write("half of the"));
    EXPECT_TRUE(fs::exists(replacement->temporary()));
    EXPECT_EQ(replacement->temporary().parent_path(), dir.path());
  }
  EXPECT_EQ(contents(file), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"file"});
}

TEST(FileReplacement, ALinkAtTheDestinationIsReplacedNotFollowed) {
  testing::TempDir dir("replace-link");
  const fs::path target = dir.path() / "target";
  const fs::path link = dir.path() / "link";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, link);
  ASSERT_TRUE(replace_file(link, "new"));
  EXPECT_EQ(contents(target), "keep me");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(contents(link), "new");
}

TEST(FileReplacement, AMissingFolderIsTheSystemsError) {
  testing::TempDir dir("replace-missing");
  // It is begin that fails here: the temporary would go in the folder "no", which does not exist,
  // and ENOENT is not retried.
  const auto written = replace_file(dir.path() / "no" / "file", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
}  // namespace base
