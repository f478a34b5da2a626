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
// this one always does. How it listens and whether it hears the signal at all
// come from FAKE_XVFB_MODE: "path" binds the socket's path; "abstract" only
// the abstract socket, as a server is left when another leaving the same
// display number unlinked the path it had just bound; "deaf" ignores SIGTERM,
// as a wedged server does; "stuck" ignores it and accepts nobody either, as a
// server caught in a long step does, so that knocks fill its listening queue.
// It writes FAKE_XVFB_LEFT on its own way out.
constexpr const char* kFlagOnlyServer = R"py(#!/usr/bin/python3
import os, signal, socket
mode = os.environ["FAKE_XVFB_MODE"]
stopping = False
def on_term(*_):
    global stopping
    stopping = mode not in ("deaf", "stuck")
signal.signal(signal.SIGTERM, on_term)
os.makedirs("/tmp/.X11-unix", exist_ok=True)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
number = 40000 + os.getpid() % 20000
while True:
    path = "/tmp/.X11-unix/X%d" % number
    # An abstract-only server takes no number whose path is there: that path is
    # another server's (or one a killed server left), which the test would
    # take for this one's.
    if mode == "abstract" and os.path.exists(path):
        number += 1
        continue
    try:
        server.bind(("\0" + path) if mode == "abstract" else path)
        break
    except OSError:
        number += 1
server.listen(1 if mode == "stuck" else 8)
os.write(3, b"%d\n" % number)
while not stopping:
    if mode == "stuck":
        signal.pause()
        continue
    client, _ = server.accept()
    client.close()
if mode != "abstract":
    os.unlink(path)
open(os.environ["FAKE_XVFB_LEFT"], "w").close()
)py";

TEST(XvfbFixture, StopEndsAServerHoweverItListensAndWhetherItHearsItsSignal) {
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
  const std::filesystem::path left = bin.path() / "left";
  const base::testing::ScopedEnv left_mark("FAKE_XVFB_LEFT", left.string());

  struct Case {
    const char* mode;
    bool leaves_by_itself;  // false: the fixture has to kill it
  };
  for (const Case c : {Case{"path", true}, Case{"abstract", true}, Case{"deaf", false}, Case{"stuck", false}}) {
    SCOPED_TRACE(c.mode);
    const base::testing::ScopedEnv mode("FAKE_XVFB_MODE", std::string(c.mode));
    std::filesystem::remove(left);
    Xvfb server;
    ASSERT_EQ(server.start(), "");
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + server.display().substr(1);
    EXPECT_EQ(std::filesystem::exists(socket), std::string(c.mode) != "abstract");
    // However long a loaded machine takes: a server that never ends is the
    // test runner's to report.
    server.stop();
    EXPECT_EQ(std::filesystem::exists(left), c.leaves_by_itself);
    // A killed server leaves its path behind: the number stays free for later runs.
    if (!c.leaves_by_itself) std::filesystem::remove(socket);
  }
}

}  // namespace
}  // namespace talvo::fixtures
