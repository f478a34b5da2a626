/*
 * Checks how wl-paste listings are interpreted, first from results built by hand and then through
 * a real child process. The table tests start nothing. The fixture tests put a shell script in the
 * place of wl-paste and plant secrets and a German locale in the test's own environment, so that
 * what the child reports shows whether they were filtered out.
 */
#include "platform/linux_clipboard/clipboard_program.h"

#include <gtest/gtest.h>

#include "platform/testing/stand_in.h"

namespace talvo::platform {
namespace {

using namespace std::chrono_literals;

ProgramOutput output(int code, std::string out, std::string err = "") {
  return ProgramOutput{ExitStatus{true, code}, std::move(out), std::move(err)};
}

TEST(ClipboardTypes, ReadsTheListing) {
  struct Case {
    ProgramOutput listing;
    std::vector<std::string> types;
  };
  // The second case covers a CR and a missing last newline at once. A blank line stays as an empty
  // type and spaces are kept, so nothing is trimmed from a successful listing. The last two exit
  // with 1 and still count as an empty clipboard.
  const Case cases[] = {
      {output(0, "text/plain\nimage/png\n"), {"text/plain", "image/png"}},
      {output(0, "text/plain\r\nimage/png"), {"text/plain", "image/png"}},
      {output(0, "a\n\nb\n"), {"a", "", "b"}},
      {output(0, " spaced \n"), {" spaced "}},
      {output(0, ""), {}},
      {output(1, "", "Nothing is copied\n"), {}},
      {output(1, "", "No selection\n"), {}},
  };
  for (const Case& c : cases) {
    auto types = clipboard_types_from(c.listing);
    ASSERT_TRUE(types) << c.listing.out;
    EXPECT_EQ(*types, c.types);
  }
}

TEST(ClipboardTypes, FailuresNameTheRemedy) {
  struct Case {
    std::expected<ProgramOutput, base::Error> listing;
    std::string message;
  };
  // Offsets count from the start of the whole output, not of the line: "text/plain\n" is 11 bytes
  // long, so a bad byte right after it is reported at 11.
  const Case cases[] = {
      {std::unexpected(base::Error("No such file or directory (os error 2)")),
       "install wl-clipboard so the desktop's initial clipboard can be inspected"},
      {output(1, "", "No suitable type of content copied\n"),
       "the desktop did not identify the existing clipboard; install wl-clipboard and restart Talvo"},
      {output(0, "bad \xFF byte\n"), "invalid utf-8 sequence at byte 4"},
      // Well-formed UTF-8 only: no overlong form, surrogate or value past U+10FFFF.
      {output(0, "text/plain\n\xC0\xAF\n"), "invalid utf-8 sequence at byte 11"},
      {output(0, "a\xED\xA0\x80\n"), "invalid utf-8 sequence at byte 1"},
      {output(0, "ab\xF4\x90\x80\x80\n"), "invalid utf-8 sequence at byte 2"},
  };
  for (const Case& c : cases) {
    auto types = clipboard_types_from(c.listing);
    ASSERT_FALSE(types);
    EXPECT_EQ(types.error().message(), c.message);
  }
}

class WlPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument overwrites a value that is already set, so the outcome does not depend on
    // the environment the tests are started from.
    setenv("OPENAI_API_KEY", "sk-secret", 1);
    setenv("TALVO_API_TOKEN", "token-secret", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    bin_.use();
  }
  fixtures::StandIns bin_;
};

TEST_F(WlPaste, RunsWithTheCLocaleAndWithoutSecrets) {
  // The script reports through three channels: its environment in a file, its standard input on
  // stderr and its arguments on stdout. Reading from the null device ends at once with an empty
  // line, hence the "[]" expected below.
  bin_.program("wl-paste", "env > \"$OUT/env\"; read line; echo \"[$line]\" >&2; printf '%s\\n' \"$@\"");
  auto listing = list_clipboard_types(std::chrono::steady_clock::now() + 3s);
  ASSERT_TRUE(listing) << listing.error().full();
  EXPECT_TRUE(listing->status && listing->status->success());
  EXPECT_EQ(listing->out, "--list-types\n");
  EXPECT_EQ(listing->err, "[]\n") << "standard input is the null device";
  const std::string env = bin_.read("env");
  EXPECT_NE(env.find("LC_ALL=C\n"), std::string::npos);
  // Finding LC_ALL=C is not enough; the inherited value must be gone as well, or the child would
  // hold two entries of that name.
  EXPECT_EQ(env.find("de_DE"), std::string::npos);
  EXPECT_EQ(env.find("OPENAI_API_KEY"), std::string::npos);
  EXPECT_EQ(env.find("TALVO_API_TOKEN"), std::string::npos);
}

TEST_F(WlPaste, EmptyClipboardAndHangs) {
  bin_.program("wl-paste", "echo 'Nothing is copied' >&2; exit 1");
  auto empty = clipboard_types_from(list_clipboard_types(std::chrono::steady_clock::now() + 3s));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // exec replaces the shell with sleep, so killing the child ends the sleep itself instead of
  // leaving it behind with the output pipes open.
  bin_.program("wl-paste", "exec sleep 30");
  const auto start = std::chrono::steady_clock::now();
  auto hung = clipboard_types_from(list_clipboard_types(start + 300ms));
  // The deadline is 300 ms; two seconds leave room for a slow machine and are still far from the
  // 30 the child would take.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().message(), "install wl-clipboard so the desktop's initial clipboard can be inspected");
}

}  // namespace
}  // namespace talvo::platform
