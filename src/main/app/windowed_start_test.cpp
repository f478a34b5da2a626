// The windowed start as a real process: the single-instance lock, and a clean
// end on SIGTERM that leaves the lock free.
#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "main/testing/file_bytes.h"
#include "main/testing/run_talvo.h"
#include "base/testing/data_home.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

// Whether another process holds the lock on `path` now.
bool locked_elsewhere(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

class WindowedStart : public fixtures::XServerTest {
 protected:
  // XAUTHORITY: libXau builds the default authority path in a shared buffer
  // without a lock, which loses one when several threads connect at once.
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"}};
  }
  base::testing::DataHome home_;
};

TEST_F(WindowedStart, ASecondInstanceIsRefusedWhileModesStillRun) {
  const auto lock = home_.data_dir() / "app.lock";
  testing::TalvoProcess first({}, env());
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!locked_elsewhere(lock) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(locked_elsewhere(lock)) << "the first instance takes the lock";

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"--inspect", "more"}}) {
    const auto second = testing::run_talvo(args, env());
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "Error: Talvo is already running or its lock is unavailable: " +
                              std::system_category().message(EWOULDBLOCK) + "\n");
  }
  const auto mode = testing::run_talvo({"--encode-opus"}, env());
  EXPECT_EQ(mode.err, "Error: Usage: talvo --encode-opus input.wav output.opus\n") << "modes take no lock";

  first.signal(SIGTERM);
  const auto ended = first.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_FALSE(locked_elsewhere(lock));
}

// Without a window, a user who started talvo from a terminal reads there what
// the interface would have shown.
TEST_F(WindowedStart, AnUnreadableHistoryIsReportedOnStandardError) {
  std::filesystem::create_directories(home_.data_dir());
  std::ofstream(home_.data_dir() / "history.json") << "not JSON";
  testing::TalvoProcess app({}, env());
  const std::string line = "Saved history is unreadable. The file was kept. Changes are in memory only.\n";
  EXPECT_TRUE(app.wait_for_err(line));
  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.err.find(line), std::string::npos) << ended.err;
  EXPECT_EQ(*testing::read_whole_file(home_.data_dir() / "history.json"), "not JSON") << "the file was kept";
}

}  // namespace
}  // namespace talvo::main
