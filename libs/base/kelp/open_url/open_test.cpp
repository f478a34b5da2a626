/*
 * Runs open against a StandInOpener in place of the desktop's program, or with a PATH that has
 * none, and checks both ways a result comes back: the returned value for refusals and failed
 * starts, the callback for how the opener ended. EndWatch turns the callback, which comes on
 * another thread, into a future the test can block on.
 */
#include "kelp/open_url/open.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/scoped_env.h"
#include "base/testing/stand_in_opener.h"
#include "base/testing/temp_dir.h"
#include "kelp/open_url/open_url_error.h"

namespace kelp::open_url {
namespace {

using base::testing::OpenerGate;
using base::testing::StandInOpener;
using Verdict = std::expected<void, base::Error>;

// An `Ended` that hands the verdict to the test's future.
struct EndWatch {
  std::promise<Verdict> promise;
  // Must stay declared after `promise`: members are initialised in declaration order, and this one
  // takes its future from it.
  std::future<Verdict> future = promise.get_future();
  Ended ended() {
    // Moves the promise out, so ended() is good for one call per watch; `future` stays behind and
    // still shares its state with the moved promise.
    return [p = std::move(promise)](Verdict v) mutable { p.set_value(std::move(v)); };
  }
};

TEST(OpenUrl, RefusesWhatIsNotAWebOrMailLinkWithoutRunningTheOpener) {
  const StandInOpener opener(0);
  struct Case {
    const char* url;
    const char* error;
  };
  const Case cases[] = {
      {"", "empty link"},
      {"-https://example.com", "not a valid link"},  // an option to the program
      {"--help", "not a valid link"},
      {"report.pdf", "not a valid link"},
      {"/etc/passwd", "not a valid link"},
      {":nothing", "not a valid link"},
      {"1http://example.com", "not a valid link"},
      {"https:", "not a valid link"},
      {"https:example.com", "not a valid link"},  // no host
      {"https:///path", "not a valid link"},
      {"mailto:", "not a valid link"},
      {"ht tp://example.com", "not a valid link"},
      {"https://example.com/a b", "not a valid link"},
      {"https://example.com/\n--x", "not a valid link"},
      {"file:///etc/passwd", "links with the file: scheme can't be opened"},
      {"javascript:alert(1)", "links with the javascript: scheme can't be opened"},
      {"x-custom+v1.2:thing", "links with the x-custom+v1.2: scheme can't be opened"},
  };
  for (const Case& c : cases) {
    const auto opened = open(c.url, [](Verdict) { ADD_FAILURE() << "an opener ran"; });
    ASSERT_FALSE(opened) << c.url;
    EXPECT_EQ(opened.error().message(), c.error) << c.url;
    EXPECT_TRUE(opened.error().is<OpenUrlError>()) << c.url;
  }
  EXPECT_FALSE(opener.ran());
}

TEST(OpenUrl, HandsTheLinkAsTheOpenersOneArgumentAndReapsIt) {
  // The uppercase scheme is accepted and passed on as written: the argument compared below is the
  // url unchanged.
  for (const std::string url : {"https://example.com/a?b=c#d", "HTTP://example.com", "mailto:ann@example.com"}) {
    const StandInOpener opener(0);
    EndWatch watch;
    ASSERT_TRUE(open(url, watch.ended())) << url;
    const auto run = opener.wait_for_run();
    EXPECT_EQ(run.arguments, std::vector<std::string>{url});
    EXPECT_TRUE(watch.future.get()) << url;
    StandInOpener::wait_until_reaped(run.pid);
  }
}

TEST(OpenUrl, ReturnsWhileTheOpenerRunsAndTellsItsFailureWhenItEnds) {
  const StandInOpener opener(4, OpenerGate::closed);
  EndWatch watch;
  ASSERT_TRUE(open("https://example.com/", watch.ended()));
  const auto run = opener.wait_for_run();
  // The opener waits at its gate, so it can't have ended yet.
  EXPECT_EQ(watch.future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Has to come after the timeout check and before get(), which would otherwise wait for an opener
  // still held at its gate.
  opener.open_gate();
  const Verdict verdict = watch.future.get();
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error().message(), "couldn't open the link: xdg-open exit status: 4");
  const OpenUrlError* kind = verdict.error().find<OpenUrlError>();
  ASSERT_NE(kind, nullptr);
  EXPECT_TRUE(std::holds_alternative<OpenUrlError::Failed>(kind->what));
  StandInOpener::wait_until_reaped(run.pid);
}

TEST(OpenUrl, AMissingOpenerIsTheSystemsError) {
  const base::testing::TempDir empty("no-opener");
  // PATH names just an empty folder, so the search for xdg-open finds nothing and the start itself
  // fails; the callback must then stay uncalled.
  const base::testing::ScopedEnv path("PATH", empty.path().string());
  const auto opened = open("https://example.com/", [](Verdict) { ADD_FAILURE() << "an opener ran"; });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message(), "couldn't open the link: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kelp::open_url
