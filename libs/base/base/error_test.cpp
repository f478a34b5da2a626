/*
 * Checks the three ways an error with nested contexts presents itself: the outermost text alone,
 * the whole chain on one line, and a list over several lines. Kinds are looked up by type through
 * the same chain. The last test covers the fatal stop, which runs as a death test because the call
 * ends its process.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include "base/fatal.h"

namespace base {
namespace {

struct Conflict {
  std::string message() const { return "Snippets changed on another device."; }
};

TEST(Error, PlainMessageHasNoCauses) {
  Error e("No microphone found.");
  EXPECT_EQ(e.message(), "No microphone found.");
  EXPECT_EQ(e.full(), "No microphone found.");
  EXPECT_EQ(e.debug(), "No microphone found.");
  EXPECT_TRUE(e.causes().empty());
}

TEST(Error, ContextChainsCausesOutermostFirst) {
  // Each context call becomes the new outermost message, so the last call supplies message() and
  // the first text ends the chain.
  Error e = Error("connection refused").context("could not reach the service").context("Sign-in failed.");
  EXPECT_EQ(e.message(), "Sign-in failed.");
  EXPECT_EQ(e.full(), "Sign-in failed.: could not reach the service: connection refused");
  EXPECT_EQ(e.debug(),
            "Sign-in failed.\n\nCaused by:\n    0: could not reach the service\n    1: connection refused");
  // A single cause is listed without an index; the numbers appear above because there are two.
  EXPECT_EQ(Error("inner").context("Outer.").debug(), "Outer.\n\nCaused by:\n    inner");
}

TEST(Error, KindsAreFoundByTypeAnywhereInTheChain) {
  Error kind = Error::of(Conflict{});
  EXPECT_EQ(kind.message(), "Snippets changed on another device.");
  EXPECT_TRUE(kind.is<Conflict>());
  Error wrapped = kind.context("Could not save snippets.");
  EXPECT_TRUE(wrapped.is<Conflict>());
  EXPECT_TRUE(kind.is<Conflict>()) << "context on a copy leaves the original intact";
  // Same text, no kind: never recognised by its words.
  EXPECT_FALSE(Error("Snippets changed on another device.").is<Conflict>());
}

TEST(FatalDeathTest, WritesTheMessageAndStops) {
  EXPECT_DEATH(fatal("virtual row keys must be unique"), "virtual row keys must be unique\n");
}

}  // namespace
}  // namespace base
