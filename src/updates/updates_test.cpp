#include "updates/updates.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "auth/testing/stand_in_peers.h"
#include "base/sha256.h"
#include "base/testing/file_size_limit.h"
#include "updates/feed_fetcher.h"
#include "updates/testing/feed_fixture.h"
#include "talvo_build_paths.h"

extern char** environ;

namespace talvo::updates {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kRunner = TALVO_BINARY_DIR "/libs/talvo-update/talvo_update_runner";

// A package: an installer that records its arguments and moves the marker on.
std::string installer(const std::string& tag) {
  return "#!/bin/sh\n# " + tag +
         "\necho \"$@\" > \"$2/installer.log\"\n"
         "printf '{\"version\":\"%s\",\"executable\":\"talvo\"}' \"$4\" > \"$2/talvo-install.json\"\n";
}
const std::string kProgram =
    "#!/bin/sh\nprintf '%s' \"$TALVO_UPDATE_RESTARTED\" > \"$(dirname \"$0\")/restarted.tmp\"\n"
    "mv \"$(dirname \"$0\")/restarted.tmp\" \"$(dirname \"$0\")/restarted\"\n";

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

template <class F>
bool eventually(F&& done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Standard error of this process (and of the children it starts meanwhile), kept in a file.
class StderrCapture {
 public:
  StderrCapture() {
    path_ = auth::testing::fresh_folder("stderr") / "stderr";
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    std::fflush(stderr);
    return read(path_);
  }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

 private:
  fs::path path_;
  int saved_ = -1;
};

std::string release_json(const std::string& version, const std::string& url, const std::string& bytes,
                         const std::string& digest = "") {
  return R"({"version":")" + version + R"(","url":")" + url + R"(","sha256":")" +
         (digest.empty() ? base::sha256_hex(bytes) : digest) + R"(","size":)" + std::to_string(bytes.size()) + "}";
}

bool has_updater_thread() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (read(task.path() / "comm") == "updater\n") return true;
  }
  return false;
}

class UpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = auth::testing::fresh_folder("install");
    data_ = auth::testing::fresh_folder("data") / "talvo";
    write(install_ / "talvo-install.json", R"({"version":"1.4.2","executable":"talvo"})");
    write(install_ / "talvo", kProgram);
    fs::permissions(install_ / "talvo", fs::perms::owner_all);
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    // A process that has already ended stands for the application the updater waits for.
    // It stays unreaped until the test ends, so its number cannot pass to another process
    // that the updater would then wait for.
    ASSERT_EQ(posix_spawn(&app_, argv[0], nullptr, nullptr, argv, environ), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(app_), &info, WEXITED | WNOWAIT), 0);
  }
  void TearDown() override {
    if (app_ != 0) waitpid(app_, nullptr, 0);
  }
  UpdateSetup setup(const std::string& feed_url) {
    UpdateSetup s;
    s.feed_url = feed_url;
    s.install_dir = install_;
    s.updater = kRunner;
    s.data_dir = data_;
    s.updater_waits_for = app_;
    s.first_check = 3600s;  // checks run when a test asks, unless it says otherwise
    s.fetcher = std::make_shared<FeedFetcher>();
    return s;
  }
  std::string feed() const { return server_.https_origin() + "/feed"; }
  void publish(const std::string& channel, const std::vector<std::string>& releases) {
    std::string list;
    for (const auto& r : releases) list += (list.empty() ? "" : ",") + r;
    server_.put("feed/" + channel + ".json", R"({"channel":")" + channel + R"(","releases":[)" + list + "]}");
  }
  // Publishes a package on the stable channel and returns its bytes.
  std::string publish_stable(const std::string& version) {
    const std::string package = installer(version);
    server_.put("p/" + version + ".run", package);
    publish("linux-stable",
            {release_json("1.4.0", server_.https_origin() + "/p/old.run", "old"),
             release_json(version, server_.https_origin() + "/p/" + version + ".run", package)});
    return package;
  }
  void wait_for_updater(const Updates& updates) {
    auto pid = updates.updater_pid();
    ASSERT_TRUE(pid);
    int status = -1;
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "updater status " << status;
  }

  testing::FeedServer server_;
  fs::path install_, data_;
  pid_t app_ = 0;
};

TEST(UpdateChannelFile, ReadsExactlyTheTwoWords) {
  const auto dir = auth::testing::fresh_folder("channel");
  struct Case {
    const char* text;
    std::optional<UpdateChannel> choice;
  };
  const Case cases[] = {{"nightly\n", UpdateChannel::nightly}, {"  stable \t", UpdateChannel::stable},
                        {"stable", UpdateChannel::stable},     {"Nightly", std::nullopt},
                        {"", std::nullopt},                    {"beta", std::nullopt},
                        {"stable nightly", std::nullopt}};
  for (const auto& c : cases) {
    write(dir / "update-channel", c.text);
    EXPECT_EQ(read_channel_choice(dir), c.choice) << '"' << c.text << '"';
  }
  EXPECT_EQ(read_channel_choice(dir / "missing"), std::nullopt);
  ASSERT_TRUE(write_channel_choice(dir / "new" / "folder", UpdateChannel::nightly));
  EXPECT_EQ(read(dir / "new" / "folder" / "update-channel"), "nightly");
  EXPECT_EQ(feed_channel_name(UpdateChannel::stable), "linux-stable");
  EXPECT_EQ(feed_channel_name(UpdateChannel::nightly), "linux-nightly");
  EXPECT_EQ(feed_channel_name(UpdateChannel::unavailable), std::nullopt);
}

// A full disk while the choice is saved: the earlier choice stays whole and
// nothing else is left in the folder.
TEST(UpdateChannelFile, AFailedWriteKeepsTheEarlierChoice) {
  const auto dir = auth::testing::fresh_folder("channel-full");
  ASSERT_TRUE(write_channel_choice(dir, UpdateChannel::stable));
  std::expected<void, base::Error> written;
  {
    const base::testing::FileSizeLimit full_disk(3);  // binds root too, unlike permission bits
    written = write_channel_choice(dir, UpdateChannel::nightly);
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "could not write " + (dir / "update-channel").string() + ": " +
                                           std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(read(dir / "update-channel"), "stable");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::status(dir / "update-channel").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UpdatesTest, WithoutAnInstallationNothingRunsAndNothingIsWritten) {
  fs::remove(install_ / "talvo-install.json");
  Updates updates(setup(feed()));
  EXPECT_EQ(updates.run(), Updates::Start::run);
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::unavailable);
  updates.set_update_channel(true);
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::unavailable);
  EXPECT_FALSE(fs::exists(data_ / "update-channel"));
  EXPECT_FALSE(has_updater_thread());
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdatesTest, FeedAddressMustBeHttpsOrLoopback) {
  struct Case {
    std::string feed;
    bool available;
  };
  const Case cases[] = {
      {"http://updates.example.test/feed", false},
      {"ftp://127.0.0.1/feed", false},
      {"https://user:secret@127.0.0.1/feed", false},
      {"not a url", false},
      {"http://localhost:1/feed", false},  // a name, not a loopback IP
      {feed(), true},
      {server_.http_origin() + "/feed", true},
  };
  for (const auto& c : cases) {
    Updates updates(setup(c.feed));
    updates.run();
    EXPECT_EQ(updates.update_channel_info().channel != UpdateChannel::unavailable, c.available) << c.feed;
  }
}

TEST_F(UpdatesTest, DownloadsTheNewestReleaseOverHttpsAndKeepsItForTheEnd) {
  const std::string package = publish_stable("1.5.0");
  Updates updates(setup(feed()));
  ASSERT_EQ(updates.run(), Updates::Start::run);
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::stable);
  EXPECT_FALSE(updates.update_channel_info().installed_is_nightly);
  EXPECT_TRUE(eventually(has_updater_thread));
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
  std::atomic<int> wakes{0};
  updates.on_pending_update([&wakes] { ++wakes; });
  auto checked = updates.check_and_download_update();
  ASSERT_TRUE(checked) << checked.error().full();
  EXPECT_EQ(updates.pending_update_version(), "1.5.0");
  EXPECT_EQ(wakes.load(), 1) << "the loop that shows the update is woken once";
  EXPECT_EQ(read(install_ / "packages" / "pending.pkg"), package);
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/feed/linux-stable.json", "/p/1.5.0.run"}));
  // Nothing is applied while the application runs.
  EXPECT_FALSE(fs::exists(install_ / "installer.log"));
}

TEST_F(UpdatesTest, APackageThatDoesNotMatchTheFeedsDigestIsNeverKept) {
  const std::string package = installer("1.5.0");
  server_.put("p/1.5.0.run", package);
  publish("linux-stable", {release_json("1.5.0", server_.https_origin() + "/p/1.5.0.run", package,
                                        base::sha256_hex("another package"))});
  auto s = setup(feed());
  s.first_check = 10ms;  // the updater thread checks at once and reports
  StderrCapture captured;
  Updates updates(s);
  updates.run();
  ASSERT_TRUE(eventually([&] { return !captured.text().empty(); }));
  captured.restore();
  EXPECT_EQ(captured.text(),
            "Could not check for updates: the package does not match the SHA-256 digest that the feed gave\n");
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
  EXPECT_FALSE(fs::exists(install_ / "packages" / "pending.pkg"));
  updates.apply_pending_update(true);
  EXPECT_FALSE(updates.updater_pid());
}

TEST_F(UpdatesTest, PackageAddressesFollowTheSameRule) {
  const std::string package = installer("1.5.0");
  publish("linux-stable", {release_json("1.5.0", "http://updates.example.test/p.run", package)});
  Updates updates(setup(feed()));
  updates.run();
  auto checked = updates.check_and_download_update();
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().full(),
            "could not download update 1.5.0: the address must use HTTPS (plain HTTP only on a loopback address)");
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
}

TEST_F(UpdatesTest, APackageOfAnotherSizeThanAnnouncedIsRefused) {
  const std::string package = installer("1.5.0");
  server_.put("p/1.5.0.run", package);
  struct Case {
    std::size_t announced;
    std::string error;
  };
  const Case cases[] = {
      {package.size() - 1,
       "could not download update 1.5.0: the answer is larger than " + std::to_string(package.size() - 1) + " bytes"},
      {package.size() + 1, "the package does not match the SHA-256 digest that the feed gave"},
  };
  Updates updates(setup(feed()));
  updates.run();
  for (const auto& c : cases) {
    // The digest is right; only the announced size differs.
    const std::string release = R"({"version":"1.5.0","url":")" + server_.https_origin() + R"(/p/1.5.0.run","sha256":")" +
                                base::sha256_hex(package) + R"(","size":)" + std::to_string(c.announced) + "}";
    publish("linux-stable", {release});
    auto checked = updates.check_and_download_update();
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().full(), c.error);
    EXPECT_EQ(updates.pending_update_version(), std::nullopt);
    EXPECT_FALSE(fs::exists(install_ / "packages" / "pending.pkg"));
  }
}

TEST_F(UpdatesTest, NoNewerReleaseAndBrokenFeedsChangeNothing) {
  Updates updates(setup(feed()));
  updates.run();
  publish("linux-stable", {release_json("1.4.2", server_.https_origin() + "/p/same.run", "same"),
                           release_json("1.3.0", server_.https_origin() + "/p/old.run", "old")});
  EXPECT_TRUE(updates.check_and_download_update());
  server_.put("feed/linux-stable.json", R"({"channel":"linux-stable","releases":[{"version":"2.0.0"}]})");
  auto broken = updates.check_and_download_update();
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "the release feed is invalid: release 2.0.0 has no address");
  server_.remove("feed/linux-stable.json");
  auto missing = updates.check_and_download_update();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().full(), "could not read the release feed: the server answered with status 404");
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
  EXPECT_FALSE(fs::exists(install_ / "packages"));
}

TEST_F(UpdatesTest, QuittingAppliesSilentlyAndRestartStartsTheNewVersion) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart" : "quit");
    write(install_ / "talvo-install.json", R"({"version":"1.4.2","executable":"talvo"})");
    fs::remove(install_ / "restarted");
    publish_stable("1.5.0");
    Updates updates(setup(feed()));
    updates.run();
    ASSERT_TRUE(updates.check_and_download_update());
    StderrCapture captured;
    updates.apply_pending_update(restart);
    wait_for_updater(updates);
    captured.restore();
    EXPECT_EQ(captured.text(), "");
    EXPECT_EQ(read(install_ / "installer.log"), "--install-dir " + install_.string() + " --version 1.5.0 --silent\n");
    EXPECT_EQ(read(install_ / "talvo-install.json"), R"({"version":"1.5.0","executable":"talvo"})");
    EXPECT_EQ(updates.pending_update_version(), std::nullopt);
    if (restart) {
      EXPECT_TRUE(eventually([&] { return fs::exists(install_ / "restarted"); }));
      EXPECT_EQ(read(install_ / "restarted"), "1.5.0");
    } else {
      std::this_thread::sleep_for(100ms);
      EXPECT_FALSE(fs::exists(install_ / "restarted"));
    }
  }
}

TEST_F(UpdatesTest, APackageChangedOnDiskIsNotApplied) {
  publish_stable("1.5.0");
  Updates updates(setup(feed()));
  updates.run();
  ASSERT_TRUE(updates.check_and_download_update());
  write(install_ / "packages" / "pending.pkg", "#!/bin/sh\ntouch \"$2/ran\"\n");
  StderrCapture captured;
  updates.apply_pending_update(true);
  captured.restore();
  EXPECT_EQ(captured.text(), "Could not start the update: the package does not match the SHA-256 digest that the feed gave\n");
  EXPECT_FALSE(updates.updater_pid());
  EXPECT_FALSE(fs::exists(install_ / "ran"));
  EXPECT_EQ(read(install_ / "talvo-install.json"), R"({"version":"1.4.2","executable":"talvo"})");
}

TEST_F(UpdatesTest, StartAppliesAWaitingPackageOfTheChosenKindOnly) {
  publish_stable("1.5.0");
  {
    Updates first(setup(feed()));
    first.run();
    ASSERT_TRUE(first.check_and_download_update());
  }
  struct Case {
    std::string name;
    bool restarted;
    std::string saved_choice;  // empty: none
    bool applied;
  };
  const Case cases[] = {
      {"after an update-triggered restart", true, "", false},
      {"nightly chosen, stable package", false, "nightly", false},
      {"stable chosen", false, "stable", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_ / "update-channel");
    if (!c.saved_choice.empty()) write(data_ / "update-channel", c.saved_choice);
    auto s = setup(feed());
    s.restarted = c.restarted;
    StderrCapture captured;
    Updates updates(s);
    const auto start = updates.run();
    if (c.applied) {
      EXPECT_EQ(start, Updates::Start::exit_now);
      wait_for_updater(updates);
      captured.restore();
      // Applied with the updater's own progress lines, then started again.
      EXPECT_EQ(captured.text(), "Installing Talvo 1.5.0...\nTalvo 1.5.0 is installed.\n");
      EXPECT_EQ(read(install_ / "installer.log"), "--install-dir " + install_.string() + " --version 1.5.0\n");
      EXPECT_TRUE(eventually([&] { return fs::exists(install_ / "restarted"); }));
    } else {
      EXPECT_EQ(start, Updates::Start::run);
      EXPECT_FALSE(updates.updater_pid());
      EXPECT_TRUE(fs::exists(install_ / "packages" / "pending.pkg"));
      EXPECT_FALSE(fs::exists(install_ / "installer.log"));
    }
  }
}

TEST_F(UpdatesTest, SwitchingChannelsDropsAPackageOfTheOtherKindAndChecksAtOnce) {
  write(install_ / "talvo-install.json", R"({"version":"1.5.0-nightly.1","executable":"talvo"})");
  const std::string nightly = installer("1.6.0-nightly.2");
  server_.put("p/n.run", nightly);
  publish("linux-nightly", {release_json("1.6.0-nightly.2", server_.https_origin() + "/p/n.run", nightly)});
  publish("linux-stable", {release_json("1.4.2", server_.https_origin() + "/p/old.run", "old")});
  Updates updates(setup(feed()));
  updates.run();
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::nightly);
  EXPECT_TRUE(updates.update_channel_info().installed_is_nightly);
  ASSERT_TRUE(updates.check_and_download_update());
  EXPECT_EQ(updates.pending_update_version(), "1.6.0-nightly.2");

  // The channel already in effect writes nothing.
  updates.set_update_channel(true);
  EXPECT_FALSE(fs::exists(data_ / "update-channel"));

  const auto before = server_.requests().size();
  updates.set_update_channel(false);
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::stable);
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
  EXPECT_EQ(read(data_ / "update-channel"), "stable");
  // The updater thread checks the new channel without waiting for its timer.
  ASSERT_TRUE(eventually([&] {
    auto r = server_.requests();
    return r.size() > before && r.back() == "/feed/linux-stable.json";
  }));
  // Switching back does not bring the dropped package back.
  server_.remove("feed/linux-nightly.json");
  updates.set_update_channel(true);
  EXPECT_EQ(read(data_ / "update-channel"), "nightly");
  ASSERT_TRUE(eventually([&] { return server_.requests().back() == "/feed/linux-nightly.json"; }));
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
}

TEST_F(UpdatesTest, APackageFetchedWhileTheChannelChangedIsDropped) {
  const std::string package = installer("1.5.0");
  server_.put("p/1.5.0.slow", package);
  publish("linux-stable", {release_json("1.5.0", server_.https_origin() + "/p/1.5.0.slow", package)});
  Updates updates(setup(feed()));
  updates.run();
  std::expected<void, base::Error> checked;
  std::thread check([&] { checked = updates.check_and_download_update(); });
  ASSERT_TRUE(eventually([&] { return server_.requests().size() == 2; }));
  updates.set_update_channel(true);
  check.join();
  EXPECT_TRUE(checked);
  EXPECT_EQ(updates.pending_update_version(), std::nullopt);
}

TEST_F(UpdatesTest, AFailedChannelSaveKeepsTheChoiceForThisRun) {
  write(data_, "a file where the folder should be");
  Updates updates(setup(feed()));
  updates.run();
  StderrCapture captured;
  updates.set_update_channel(true);
  captured.restore();
  const std::string text = captured.text();
  EXPECT_TRUE(text.starts_with("Could not save the update channel: could not create ")) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(updates.update_channel_info().channel, UpdateChannel::nightly);
}

}  // namespace
}  // namespace talvo::updates

namespace talvo::updates {
namespace {

TEST(UpdateSetupFromProcess, FeedComesFromTheEnvironmentWhenItIsText) {
  struct Case {
    const char* value;  // null: unset
    std::string feed;
  };
  const Case cases[] = {
      {"https://feed.example.test/linux", "https://feed.example.test/linux"},
      {nullptr, default_feed_url()},
      {"https://feed.example.test/\xff", default_feed_url()},
  };
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("TALVO_UPDATE_URL", c.value, 1);
    } else {
      unsetenv("TALVO_UPDATE_URL");
    }
    const auto setup = UpdateSetup::from_process();
    EXPECT_EQ(setup.feed_url, c.feed) << (c.value ? c.value : "unset");
    EXPECT_EQ(setup.updater.filename(), "app_updates_tests") << "the running program";
    EXPECT_EQ(setup.install_dir, setup.updater.parent_path());
  }
  unsetenv("TALVO_UPDATE_URL");
  EXPECT_TRUE(std::string_view(default_feed_url()).starts_with("https://"));
}

}  // namespace
}  // namespace talvo::updates
