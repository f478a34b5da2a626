/*
 * Runs copy_with_wl_copy in two kinds of session: against a real X server, where the text is read
 * back with xclip, and in an environment with no DISPLAY, where a shell script stands in for
 * wl-copy. Which route the call takes is steered through DISPLAY and WAYLAND_DISPLAY, so each test
 * has these set before it copies. The scripts leave files behind, and the tests read those to
 * learn whether wl-copy ran and what it was given.
 */
#include "platform/linux_clipboard/copy_fallback.h"

#include <gtest/gtest.h>

#include "platform/testing/stand_in.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

using namespace std::chrono_literals;

using CopyOnX11 = fixtures::XServerTest;

TEST_F(CopyOnX11, TextStaysOnTheClipboardWithoutWlCopy) {
  fixtures::StandIns bin;
  bin.program("wl-copy", "touch \"$OUT/started\"");
  bin.use();
  for (const char* text : {"first copy", "second copy \xE2\x9C\x93"}) {
    ASSERT_TRUE(copy_with_wl_copy(text));
    EXPECT_EQ(fixtures::xclip_read().out, text);
  }
  // A Wayland session whose X11 clipboard works (Xwayland) needs no wl-copy either.
  setenv("WAYLAND_DISPLAY", "wayland-9", 1);
  ASSERT_TRUE(copy_with_wl_copy("through Xwayland"));
  EXPECT_EQ(fixtures::xclip_read().out, "through Xwayland");
  EXPECT_FALSE(bin.exists("started"));
}

// Three calls in one process: server up, server gone, server back. The failed middle call must not
// leave state behind that spoils the third.
TEST_F(CopyOnX11, ReconnectsAfterTheDisplayWentAway) {
  ASSERT_TRUE(copy_with_wl_copy("before"));
  xvfb_.stop();
  // Another test's server may take the freed display number at once: the
  // reconnection is pointed at a number that no test server takes.
  setenv("DISPLAY", ":6553", 1);
  auto lost = copy_with_wl_copy("nowhere");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().message(), "could not reconnect to the clipboard");
  ASSERT_EQ(xvfb_.start(), "");
  ASSERT_TRUE(copy_with_wl_copy("after")) << "a later call starts again with a fresh handle";
  EXPECT_EQ(fixtures::xclip_read().out, "after");
}

class CopyOnWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");  // the clipboard library can't open, so wl-copy is used
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    // Two variables that must not reach wl-copy and two that must. TALVO_KEPT shows that the
    // TALVO_ prefix alone does not get a variable removed.
    setenv("OPENAI_API_KEY", "sk-secret", 1);
    setenv("TALVO_API_TOKEN", "token-secret", 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    setenv("TALVO_KEPT", "kept", 1);
  }
  fixtures::StandIns bin_;
};

TEST_F(CopyOnWayland, WlCopyGetsTheTextAndNoSecrets) {
  // Writes one argument per line, then the environment, then standard input. The last cat ends
  // only at end of file, so the caller has to close its end of the pipe.
  bin_.program("wl-copy", "printf '%s\\n' \"$@\" > \"$OUT/args\"; env > \"$OUT/env\"; cat > \"$OUT/input\"");
  bin_.use();
  // An empty text must still start wl-copy: were it skipped, the input file would keep the first
  // text and the comparison would fail.
  for (std::string text : {"copied on Wayland", ""}) {
    ASSERT_TRUE(copy_with_wl_copy(text));
    EXPECT_EQ(bin_.read("input"), text);
  }
  EXPECT_EQ(bin_.read("args"), "--type\ntext/plain;charset=utf-8\n");
  const std::string env = bin_.read("env");
  EXPECT_EQ(env.find("OPENAI_API_KEY"), std::string::npos);
  EXPECT_EQ(env.find("TALVO_API_TOKEN"), std::string::npos);
  EXPECT_NE(env.find("TALVO_KEPT=kept"), std::string::npos);
  EXPECT_NE(env.find("LC_ALL=en_GB.UTF-8"), std::string::npos) << "the locale is left alone for wl-copy";
}

TEST_F(CopyOnWayland, WlCopyFailuresAreExplained) {
  const std::string check = ". Install wl-clipboard and check that the Wayland session allows clipboard access";
  struct Case {
    std::string script;
    std::string message;
  };
  // The three ways a started wl-copy can fail: exit status, signal and time limit. Each script
  // drains its input first, so the failure comes after the text was taken.
  const Case cases[] = {
      {"cat > /dev/null; exit 3", "wl-copy could not take ownership of the clipboard (exit status: 3)" + check},
      {"cat > /dev/null; kill -9 $$", "wl-copy could not take ownership of the clipboard (signal: 9)" + check},
      {"cat > /dev/null; exec sleep 30",
       "wl-copy did not finish taking ownership of the clipboard within two seconds" + check},
  };
  bin_.use();
  for (const Case& c : cases) {
    bin_.program("wl-copy", c.script);
    const auto start = std::chrono::steady_clock::now();
    auto result = copy_with_wl_copy("text");
    ASSERT_FALSE(result) << c.script;
    EXPECT_EQ(result.error().message(), c.message);
    // One second of slack over the two-second limit; a call that waited for the sleeping script
    // would take thirty.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  }
}

TEST_F(CopyOnWayland, MissingWlCopy) {
  // No wl-copy may be found here, even on a machine that has one installed.
  bin_.use(/*only=*/true);
  auto result = copy_with_wl_copy("text");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "could not start wl-copy: No such file or directory (os error 2). Install wl-clipboard to enable copying "
            "on this Wayland desktop");
}

// With neither display set, wl-copy is not tried and the library's own error comes back with its
// cause.
TEST_F(CopyOnWayland, OnX11OnlyTheLibraryErrorIsReported) {
  unsetenv("WAYLAND_DISPLAY");
  bin_.program("wl-copy", "touch \"$OUT/started\"");
  bin_.use();
  auto result = copy_with_wl_copy("text");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "could not open the clipboard");
  EXPECT_EQ(result.error().causes(), std::vector<std::string>{"DISPLAY is not set"});
  EXPECT_FALSE(bin_.exists("started"));
}

}  // namespace
}  // namespace talvo::platform
