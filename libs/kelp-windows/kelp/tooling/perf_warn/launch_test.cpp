/*
 * Exercises the record's text, its one-time life cycle, its handling of links and the start-up
 * time against the real file system and /proc. The launch state is shared by the whole process, so
 * the tests that call report() first reset it and point KELP_READY_DIR at their own choice, then
 * reset it again at the end.
 */
#include "kelp/tooling/perf_warn/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace kelp::tooling::perf_warn::launch {
namespace {

// A file that cannot be opened reads as empty text, so a comparison with expected contents fails
// instead of throwing.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string own_file_name() {
  return file_name(std::filesystem::read_symlink("/proc/self/exe").filename().string(),
                   static_cast<std::uint64_t>(::getpid()));
}

TEST(LaunchRecord, TheLineAndItsFileName) {
  EXPECT_EQ(record_line(4242, "talvo", 734), "{\"pid\":4242,\"bundle_id\":\"talvo\",\"ready_ms\":734,\"kelp\":\"0.0.1\"}\n");
  // The bundle is the three characters a, backslash, b; JSON escaping doubles the backslash in the
  // line.
  EXPECT_EQ(record_line(1, "a\\b", 0), "{\"pid\":1,\"bundle_id\":\"a\\\\b\",\"ready_ms\":0,\"kelp\":\"0.0.1\"}\n");
  EXPECT_EQ(file_name("talvo", 4242), "talvo.4242");
  EXPECT_EQ(file_name("a\\b/c", 7), "a_b_c.7");
}

TEST(LaunchRecord, WrittenOnceIntoANewFolderAndRemovedAtTheEnd) {
  base::testing::TempDir dir("ready");
  // Two levels are missing, so the parents have to be created as well.
  const auto folder = dir.path() / "new" / "ready";
  base::testing::ScopedEnv ready("KELP_READY_DIR", folder.string());
  reset_for_tests();
  report();
  const auto file = folder / own_file_name();
  ASSERT_TRUE(std::filesystem::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string line = contents(file);
  EXPECT_TRUE(line.starts_with("{\"pid\":" + std::to_string(::getpid()) + ",\"bundle_id\":\"")) << line;
  EXPECT_TRUE(line.ends_with(",\"kelp\":\"0.0.1\"}\n")) << line;
  // A second window's report changes nothing.
  std::filesystem::remove(file);
  // The state is Written by now, so report() returns before it looks at the folder, and the
  // deleted file stays away.
  report();
  EXPECT_FALSE(std::filesystem::exists(file));
  // The end of the run removes what stands at the record's name, once.
  std::ofstream(file) << "x";
  // finish() goes by the stored path and not by contents, so even this replaced file is removed;
  // the second call finds Done and leaves the new one.
  finish();
  EXPECT_FALSE(std::filesystem::exists(file));
  std::ofstream(file) << "y";
  finish();
  EXPECT_TRUE(std::filesystem::exists(file));
  reset_for_tests();
}

// The two links take different routes: the one at the temporary name is unlinked before the open,
// the one at the final name is replaced by the rename. The victim must keep its text through both,
// and through finish().
TEST(LaunchRecord, LinksAtTheTemporaryOrFinalNameAreNeverFollowed) {
  base::testing::TempDir dir("ready");
  const auto victim = dir.path() / "victim";
  std::ofstream(victim) << "keep";
  const std::string name = own_file_name();
  std::filesystem::create_symlink(victim, dir.path() / ("." + name + ".tmp"));
  std::filesystem::create_symlink(victim, dir.path() / name);
  base::testing::ScopedEnv ready("KELP_READY_DIR", dir.path().string());
  reset_for_tests();
  report();
  EXPECT_EQ(contents(victim), "keep");
  const auto final = dir.path() / name;
  EXPECT_FALSE(std::filesystem::is_symlink(final));
  EXPECT_TRUE(contents(final).starts_with("{\"pid\":"));
  // symlink_status looks at the name itself, so a leftover link would be noticed even if its
  // target were gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / ("." + name + ".tmp"))));
  finish();
  EXPECT_FALSE(std::filesystem::exists(final));
  EXPECT_EQ(contents(victim), "keep");
  reset_for_tests();
}

TEST(LaunchRecord, NoFolderNoRecord) {
  base::testing::ScopedEnv ready("KELP_READY_DIR", "");
  reset_for_tests();
  report();
  base::testing::TempDir dir("ready");
  base::testing::ScopedEnv later("KELP_READY_DIR", dir.path().string());
  report();  // the first report decided: nothing now either
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  reset_for_tests();
}

TEST(LaunchRecord, ReadyTimeFromTheProcessStart) {
  // Without a loop start the fallback is 0, so a larger value can only come from /proc; the bound
  // assumes the test process is under ten minutes old.
  const std::uint64_t ms = ready_ms(std::nullopt);
  EXPECT_LT(ms, 10u * 60u * 1000u);
}

}  // namespace
}  // namespace kelp::tooling::perf_warn::launch
