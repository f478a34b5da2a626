#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "base/testing/xvfb.h"

namespace talvo::fixtures {
namespace {

// A server in the manner of Xvfb's loop, whose SIGTERM handler only sets a
// flag that is looked at once the wait for a client ends. Xvfb looks at its
// flag just before each wait, so a signal that lands in between waits with it;
// this one always does. Its socket goes away only on the way out after SIGTERM.
constexpr const char* kFlagOnlyServer = R"py(#!/usr/bin/python3
import os, signal, socket
stopping = False
def on_term(*_):
    global stopping
    stopping = True
signal.signal(signal.SIGTERM, on_term)
os.makedirs("/tmp/.X11-unix", exist_ok=True)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
number = 40000 + os.getpid() % 20000
while True:
    path = "/tmp/.X11-unix/X%d" % number
    try:
        server.bind(path)
        break
    except OSError:
        number += 1
server.listen(8)
os.write(3, b"%d\n" % number)
while not stopping:
    client, _ = server.accept()
    client.close()
os.unlink(path)
)py";

TEST(XvfbFixture, StopEndsAServerThatSeesItsSignalOnlyAfterItsWait) {
  const base::testing::TempDir bin("xvfb-bin");
  const std::filesystem::path program = bin.path() / "Xvfb";
  std::ofstream(program) << kFlagOnlyServer;
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const base::testing::ScopedEnv search("PATH", bin.path().string() + ":" + (path ? path : ""));
  // start() points these at its server; they are put back after the test.
  const auto kept = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const base::testing::ScopedEnv display("DISPLAY", kept("DISPLAY"));
  const base::testing::ScopedEnv wayland("WAYLAND_DISPLAY", kept("WAYLAND_DISPLAY"));
  const base::testing::ScopedEnv session("XDG_SESSION_TYPE", kept("XDG_SESSION_TYPE"));

  Xvfb server;
  ASSERT_EQ(server.start(), "");
  const std::filesystem::path socket = "/tmp/.X11-unix/X" + server.display().substr(1);
  ASSERT_TRUE(std::filesystem::exists(socket));
  // However long a loaded machine takes: a server that never ends is the
  // test runner's to report.
  server.stop();
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the server went its own way out after its signal";
}

}  // namespace
}  // namespace talvo::fixtures
