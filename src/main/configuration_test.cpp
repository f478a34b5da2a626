/*
 * Tests the choice of configuration source by setting up a shell environment and a .env file in a
 * temporary folder, settling, and reading the process environment back. The parser and the file
 * search are then tested on their own. The settle cases change real environment variables, so they
 * use scoped guards and must not run beside other threads that read the environment.
 */
#include "main/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "main/dotenv.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace talvo::main {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;

std::optional<std::string> env(const char* name) {
  // Keeps an unset variable (nullopt) apart from an empty one, a difference the first case below
  // depends on.
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

Env defaults() {
  Env out;
  for (const auto& [name, value] : kBuiltInConfig) out[std::string(name)] = std::string(value);
  return out;
}

TEST(BuiltInConfig, HasTheDeploymentShape) {
  EXPECT_EQ(kBuiltInConfig[0].second.size(), 22u);
  EXPECT_EQ(kBuiltInConfig[1].second.size(), 24u);
  EXPECT_EQ(kBuiltInConfig[2].second.size(), 16u);
  EXPECT_TRUE(kBuiltInConfig[0].second.starts_with("https://"));
  EXPECT_TRUE(kBuiltInConfig[1].second.starts_with("https://"));
  // The cast is needed because std::isalnum is undefined for negative char values.
  for (char c : kBuiltInConfig[2].second) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
}

TEST(SettleConfiguration, TheThreeVariablesComeFromOneSource) {
  struct Case {
    const char* name;
    Env shell;                           // the environment before
    std::optional<std::string> dotenv;   // .env two folders above the start
    Env expected;
  };
  const Case cases[] = {
      {"empty service origin counts as present", {{"TALVO_API_URL", ""}, {"TALVO_CLERK_ISSUER", "https://i"}},
       "TALVO_API_URL=https://file\n",
       {{"TALVO_API_URL", ""}, {"TALVO_CLERK_ISSUER", "https://i"}, {"TALVO_CLERK_CLIENT_ID", std::nullopt}}},
      {"file naming the service replaces all three",
       {{"TALVO_CLERK_CLIENT_ID", "shell-client"}},
       "# service\nTALVO_API_URL=http://127.0.0.1:9\nTALVO_CLERK_ISSUER=\"https://issuer\"\nOTHER=1\n",
       {{"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://issuer"},
        {"TALVO_CLERK_CLIENT_ID", std::nullopt}, {"OTHER", std::nullopt}}},
      {"file without the service origin is ignored",
       {{"TALVO_CLERK_ISSUER", "https://shell"}, {"TALVO_CLERK_CLIENT_ID", "shell-client"}},
       "TALVO_CLERK_ISSUER=https://file\n", defaults()},
      {"no file gives the defaults", {}, std::nullopt, defaults()},
      {"a later duplicate wins", {},
       "TALVO_API_URL=http://127.0.0.1:1\nexport TALVO_API_URL=http://127.0.0.1:2\n",
       {{"TALVO_API_URL", "http://127.0.0.1:2"}, {"TALVO_CLERK_ISSUER", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::testing::TempDir root("config");
    const auto start = root.path() / "a" / "b";
    std::filesystem::create_directories(start);
    // The file goes two folders above the start, so the search has to climb from a/b to find it.
    // Without a text no file is written.
    if (c.dotenv) std::ofstream(root.path() / ".env") << *c.dotenv;
    // The guards come before the shell values are set: each case starts with the four names unset,
    // and what it or settle_configuration sets does not reach the next one.
    base::testing::ScopedEnv api("TALVO_API_URL", std::nullopt), issuer("TALVO_CLERK_ISSUER", std::nullopt),
        client("TALVO_CLERK_CLIENT_ID", std::nullopt), other("OTHER", std::nullopt);
    for (const auto& [name, value] : c.shell) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
    }
    settle_configuration(start);
    // Only the listed names are checked; nullopt expects the variable to be unset, as for OTHER,
    // which the file defines but settling does not take over.
    for (const auto& [name, value] : c.expected) EXPECT_EQ(env(name.c_str()), value) << name;
  }
}

TEST(Dotenv, ParsesTheCommonSyntax) {
  const std::string text =
      "# comment\n"
      "\n"
      "PLAIN=value\n"
      "SPACED = padded value   \n"
      "export EXPORTED=yes\n"
      "COMMENTED=kept # dropped\n"
      "HASH=a#b\n"
      "SINGLE='raw \\n # kept'\n"
      "DOUBLE=\"line\\nbreak \\\"q\\\"\"\n"
      "MULTI=\"first\nsecond\"\n"
      "EMPTY=\n"
      "not a line\n"
      "1BAD=x\n"
      "UNTERMINATED='open\n"
      "CRLF=windows\r\n"
      "LAST=end";
  // Quotes decide the escapes: SINGLE keeps its backslash and n as two characters, DOUBLE turns
  // them into a line break. A # starts a comment only after a space, so HASH keeps its own. The
  // unclosed quote loses its entry but not the CRLF line after it.
  const std::vector<DotenvEntry> expected = {
      {"PLAIN", "value"},          {"SPACED", "padded value"},
      {"EXPORTED", "yes"},         {"COMMENTED", "kept"},
      {"HASH", "a#b"},             {"SINGLE", "raw \\n # kept"},
      {"DOUBLE", "line\nbreak \"q\""}, {"MULTI", "first\nsecond"},
      {"EMPTY", ""},               {"CRLF", "windows"},
      {"LAST", "end"},
  };
  EXPECT_EQ(parse_dotenv(text), expected);
}

TEST(Dotenv, ANulByteInAValueSkipsTheEntry) {
  // The length is given because a plain C string would end at the NUL: 6 bytes for the first line
  // and 5 for the second make 11.
  const std::string text = std::string("A=x\0y\nB=ok\n", 11);
  EXPECT_EQ(parse_dotenv(text), (std::vector<DotenvEntry>{{"B", "ok"}}));
}

TEST(Dotenv, TheNearestRegularFileIsUsed) {
  base::testing::TempDir root("dotenv");
  std::filesystem::create_directories(root.path() / "a" / "b" / ".env");  // a folder named .env is skipped
  std::ofstream(root.path() / "a" / ".env") << "NEAR=1\n";
  std::ofstream(root.path() / ".env") << "FAR=1\n";
  // The search starts in b, passes over the folder named .env there and stops at a, so the file in
  // the root is not read.
  EXPECT_EQ(find_dotenv(root.path() / "a" / "b"), root.path() / "a" / ".env");
  EXPECT_EQ(read_dotenv(root.path() / "a" / "b"), (std::vector<DotenvEntry>{{"NEAR", "1"}}));
}

}  // namespace
}  // namespace talvo::main
