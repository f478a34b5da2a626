/*
 * Exercises the package store and the updater end to end, with real processes and a temporary
 * installation for each fixture test. Shell scripts stand in for both the installer and the
 * installed program, and they leave files behind that show whether they ran and with what
 * arguments. The tests store a package, start the runner binary through run() with the arguments
 * from updater_arguments, and then compare exit status, output, marker and store. The last test
 * checks the reading of installation markers by itself.
 */
#include "talvo_update/updater.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "base/sha256.h"
#include "base/testing/file_size_limit.h"
#include "talvo_update/package_store.h"
#include "talvo_build_paths.h"

extern char** environ;

namespace talvo_update {
namespace {

namespace fs = std::filesystem;

// A separate binary is needed because handle_startup ends the process on an updater run, which
// would end the test program too.
const char* kRunner = TALVO_BINARY_DIR "/libs/talvo-update/talvo_update_runner";

// The installer a package holds: records its arguments and moves the marker on.
const std::string kInstaller =
    "#!/bin/sh\n"
    "echo \"$@\" > \"$2/installer.log\"\n"
    "printf '{\"version\":\"%s\",\"executable\":\"talvo\"}' \"$4\" > \"$2/talvo-install.json\"\n";
// The installed program: notes the mark it was started again with.
const std::string kProgram =
    "#!/bin/sh\n"
    "printf '%s' \"$TALVO_UPDATE_RESTARTED\" > \"$(dirname \"$0\")/restarted.tmp\"\n"
    "mv \"$(dirname \"$0\")/restarted.tmp\" \"$(dirname \"$0\")/restarted\"\n";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Existing contents are replaced. Permissions are set after the stream, a temporary, has been
// closed at the end of its statement.
void write(const fs::path& p, const std::string& text, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream(p, std::ios::binary) << text;
  fs::permissions(p, perms);
}

struct Run {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Starts a program, collects its output until the pipe closes, and then reaps it. A status of -1
// means that it did not exit normally.
Run run(const std::vector<std::string>& args) {
  int out[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe's own descriptors are close-on-exec; the duplicates made here are not, so the child
  // keeps just 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop below would never see the end of the
  // output.
  close(out[1]);
  Run result;
  EXPECT_EQ(rc, 0) << "cannot start " << args[0];
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Plays the application that the updater waits for. It is a child of the test, so it remains a
// zombie until the test reaps it.
pid_t start_sleeper(const char* seconds) {
  char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>(seconds), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
  return pid;
}

// Gives each test a fresh installation at version 1.4.2 whose program is the kProgram script.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/talvo-updater-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    write(dir_ / kMarkerName, R"({"version":"1.4.2","executable":"talvo"})");
    write(dir_ / "talvo", kProgram, fs::perms::owner_all);
    auto installation = Installation::read(dir_);
    ASSERT_TRUE(installation) << installation.error().full();
    installation_ = *installation;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds a release whose size and digest fit `bytes`; a test that wants a mismatch changes the
  // result or passes other bytes. `version` must parse, since the result is dereferenced
  // unchecked.
  Release release(const std::string& version, const std::string& bytes) const {
    return Release{*Version::parse(version), "https://example.test/p", base::sha256_hex(bytes), bytes.size()};
  }

  fs::path dir_;
  Installation installation_;
};

TEST_F(Updater, StoresOnlyAPackageThatMatchesItsDigest) {
  auto wrong = release("1.5.0", kInstaller);
  // The size is still right, so it is the digest comparison that refuses this one.
  wrong.sha256 = base::sha256_hex("something else");
  auto stored = store_package(installation_, wrong, kInstaller);
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().is<DigestMismatch>());
  EXPECT_FALSE(find_downloaded(installation_));
  EXPECT_FALSE(fs::exists(installation_.packages() / "pending.pkg"));

  auto short_one = release("1.5.0", kInstaller);
  // One byte short of the announced size, so the size comparison alone is enough to refuse it.
  EXPECT_FALSE(store_package(installation_, short_one, kInstaller.substr(1)));

  ASSERT_TRUE(store_package(installation_, release("1.5.0", kInstaller), kInstaller));
  auto found = find_downloaded(installation_);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "1.5.0");
  EXPECT_EQ(found->sha256, base::sha256_hex(kInstaller));
  EXPECT_EQ(*read_verified(*found), kInstaller);
  // A package changed on disk after the download no longer reads back.
  write(found->file, kInstaller + "rm -rf \"$2\"\n");
  // `found` still carries the digest from the record, and the file now holds an extra line, so the
  // hashes differ.
  auto tampered = read_verified(*found);
  ASSERT_FALSE(tampered);
  EXPECT_TRUE(tampered.error().is<DigestMismatch>());
}

// A full disk while a newer package is stored: the earlier package stays
// waiting, whole and paired with its own digest, and nothing else is left.
TEST_F(Updater, AFailedStoreKeepsTheEarlierPackage) {
  ASSERT_TRUE(store_package(installation_, release("1.5.0", kInstaller), kInstaller));
  // The added line makes this package 19 bytes longer than the earlier one, so a limit of the
  // earlier size stops it near its end.
  const std::string newer = kInstaller + "# the next version\n";
  std::expected<DownloadedPackage, base::Error> stored;
  {
    const base::testing::FileSizeLimit full_disk(kInstaller.size());  // binds root too, unlike permission bits
    stored = store_package(installation_, release("1.6.0", newer), newer);
  }
  ASSERT_FALSE(stored);
  // The message names the package file and not the record, which shows that the store failed
  // before the old record was touched.
  EXPECT_EQ(stored.error().message(), "could not write " + (installation_.packages() / "pending.pkg").string() +
                                          ": " + std::make_error_code(std::errc::file_too_large).message());
  auto found = find_downloaded(installation_);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "1.5.0");
  EXPECT_EQ(read_verified(*found).value_or(""), kInstaller);
  // Listing the folder also catches a partly written temporary file left beside the two expected
  // ones.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(installation_.packages())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pending.json", "pending.pkg"}));
}

// The full path: the updater starts while the application is still running, waits, installs,
// clears the store and starts the program again.
TEST_F(Updater, AppliesAfterTheApplicationExitsAndStartsItAgain) {
  ASSERT_TRUE(store_package(installation_, release("1.5.0", kInstaller), kInstaller));
  const pid_t app = start_sleeper("0.3");
  auto result = run(updater_arguments(kRunner, dir_, app, false, true));
  // Reaped only after the updater has finished, so the updater has to notice the exit while the
  // process is still a zombie.
  waitpid(app, nullptr, 0);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "Installing Talvo 1.5.0...\nTalvo 1.5.0 is installed.\n");
  // The log holds "$@", which excludes the script's own name. The script relies on this order: $2
  // is the folder and $4 the version.
  EXPECT_EQ(read(dir_ / "installer.log"), "--install-dir " + dir_.string() + " --version 1.5.0\n");
  EXPECT_EQ(Installation::read(dir_)->version, "1.5.0");
  EXPECT_FALSE(find_downloaded(installation_));
  // The program started again, detached, carrying the new version.
  for (int i = 0; i < 500 && !fs::exists(dir_ / "restarted"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The program writes restarted.tmp and renames it, so once this file exists its text is
  // complete.
  EXPECT_EQ(read(dir_ / "restarted"), "1.5.0");
}

TEST_F(Updater, SilentApplyWithoutRestart) {
  ASSERT_TRUE(store_package(installation_, release("1.5.0", kInstaller), kInstaller));
  // This sleeper ends almost at once and is never reaped, which the pidfd wait does not mind.
  auto result = run(updater_arguments(kRunner, dir_, start_sleeper("0"), true, false));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(read(dir_ / "installer.log"), "--install-dir " + dir_.string() + " --version 1.5.0 --silent\n");
  // Absence can only be checked after a pause, which gives a program started by mistake time to
  // leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir_ / "restarted"));
}

TEST_F(Updater, NeverRunsAPackageThatNoLongerMatches) {
  auto stored = store_package(installation_, release("1.5.0", kInstaller), kInstaller);
  ASSERT_TRUE(stored);
  // Replaces the stored installer behind the record's back; had it run, it would have left a file
  // named "ran".
  write(stored->file, "#!/bin/sh\ntouch \"$2/ran\"\n");
  auto result = run(updater_arguments(kRunner, dir_, start_sleeper("0"), false, true));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "Update not applied: the package does not match the SHA-256 digest that the feed gave\n");
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
  EXPECT_FALSE(fs::exists(dir_ / "restarted"));
  EXPECT_EQ(Installation::read(dir_)->version, "1.4.2");
  // A digest mismatch clears the store, so the same package is not tried on the next run.
  EXPECT_FALSE(find_downloaded(installation_));
}

TEST_F(Updater, FailuresLeaveTheInstallationAsItWas) {
  struct Case {
    std::string name;
    std::string package;  // empty: none stored
    std::string output;
  };
  const Case cases[] = {
      {"no package", "", "Update not applied: no downloaded package is waiting\n"},
      {"installer fails", "#!/bin/sh\nexit 3\n", "Update not applied: the package's installer failed with status 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A package whose installer failed stays waiting, so each case starts by emptying the store.
    remove_downloaded(installation_);
    if (!c.package.empty()) {
      ASSERT_TRUE(store_package(installation_, release("1.5.0", c.package), c.package));
    }
    // Silent is on here, yet the failure text is still expected: only progress lines are
    // suppressed.
    auto result = run(updater_arguments(kRunner, dir_, start_sleeper("0"), true, true));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(Installation::read(dir_)->version, "1.4.2");
  }
  // The number of arguments is right, so the refusal comes from parsing the process id, before the
  // installation is read.
  auto bad_args = run({kRunner, kApplyEvent, dir_.string(), "not-a-pid", "silent", "restart"});
  EXPECT_EQ(bad_args.status, 2);
  EXPECT_EQ(bad_args.output, "Update not applied: the updater was started with unexpected arguments\n");
}

TEST_F(Updater, StartupReportsARestartOnce) {
  EXPECT_EQ(run({kRunner}).output, "started\n");
  // run() hands the test's own environment to the child, so the mark is set here and removed
  // afterwards to keep it out of later runs.
  setenv(kRestartedVariable, "1.5.0", 1);
  auto restarted = run({kRunner});
  unsetenv(kRestartedVariable);
  EXPECT_EQ(restarted.output, "restarted 1.5.0\n");
}

// Each refusal gives the same message, whether the marker is absent, malformed or names an
// unacceptable program.
TEST(Installation, RefusesMissingOrUnsafeMarkers) {
  char pattern[] = "/tmp/talvo-install-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  EXPECT_EQ(Installation::read(dir).error().message(), "the application was not installed through the update framework");
  // In turn: broken JSON, no executable, a version that does not parse, a path leading out of the
  // folder, and "..".
  for (const char* marker : {"{", R"({"version":"1.0.0"})", R"({"version":"x","executable":"talvo"})",
                             R"({"version":"1.0.0","executable":"../bin/sh"})",
                             R"({"version":"1.0.0","executable":".."})"}) {
    write(dir / kMarkerName, marker);
    auto read = Installation::read(dir);
    ASSERT_FALSE(read) << marker;
    EXPECT_EQ(read.error().message(), "the application was not installed through the update framework");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace talvo_update
