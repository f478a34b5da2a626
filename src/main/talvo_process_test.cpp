#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "main/testing/run_talvo.h"

namespace talvo::main::testing {
namespace {

// Set while a test asks whether a started child ran any of this program's code.
std::atomic<bool> g_watch_started_children{false};
constexpr int kRanTestCode = 71;

void end_child_running_test_code() {
  if (g_watch_started_children) ::_exit(kRanTestCode);
}

// The tests that start programs have threads (X clients, the paced
// microphone, GLib's bus workers). A child made by fork() that runs this
// program's code up to its exec, setting its environment or allocating, can
// wait forever on a lock that another thread held at the fork, and the
// program never starts. Fork handlers are the first such code: one that ends
// the child shows whether any ran.
TEST(TalvoProcess, TheChildRunsNoneOfTheTestProgramBeforeItsOwnProgram) {
  static const int registered = ::pthread_atfork(nullptr, nullptr, end_child_running_test_code);
  ASSERT_EQ(registered, 0);
  g_watch_started_children = true;
  TalvoProcess process({"-c", "exit 3"}, {{"TALVO_PROCESS_VALUE", "set"}}, std::nullopt, "/bin/sh");
  const ProcessResult result = process.finish();
  g_watch_started_children = false;
  EXPECT_EQ(result.status, 3) << result.err;
}

TEST(TalvoProcess, TheChildGetsItsArgumentsEnvironmentAndFolder) {
  const base::testing::TempDir folder("process");
  const base::testing::ScopedEnv kept("TALVO_PROCESS_KEPT", "kept");
  const base::testing::ScopedEnv removed("TALVO_PROCESS_REMOVED", "there");
  TalvoProcess process({"-c", R"sh(printf '%s|%s|%s|%s|%s' "$0" "$TALVO_PROCESS_KEPT" "$TALVO_PROCESS_SET" )sh"
                              R"sh("${TALVO_PROCESS_REMOVED-none}" "$(pwd)"; printf oops >&2; exit 4)sh",
                        "first"},
                       {{"TALVO_PROCESS_SET", "new"}, {"TALVO_PROCESS_REMOVED", std::nullopt}}, folder.path(),
                       "/bin/sh");
  const ProcessResult result = process.finish();
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.out, "first|kept|new|none|" + std::filesystem::canonical(folder.path()).string());
  EXPECT_EQ(result.err, "oops");
}

TEST(TalvoProcess, AProgramThatCannotStartSaysWhy) {
  const base::testing::TempDir folder("process");
  const struct {
    const char* name;
    std::filesystem::path binary;
    std::optional<std::filesystem::path> cwd;
  } cases[] = {
      {"missing program", folder.path() / "none", std::nullopt},
      {"missing folder", "/bin/sh", folder.path() / "none"},
  };
  for (const auto& c : cases) {
    TalvoProcess process({"-c", "exit 0"}, {}, c.cwd, c.binary);
    const ProcessResult result = process.finish();
    EXPECT_EQ(result.status, 127) << c.name;
    EXPECT_EQ(result.err, "could not start " + c.binary.string() + ": No such file or directory") << c.name;
  }
}

}  // namespace
}  // namespace talvo::main::testing
