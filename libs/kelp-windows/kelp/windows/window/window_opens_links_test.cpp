// A link a window's handler asks for is opened in the desktop's browser: the
// window host hands it to the link opener (a stand-in xdg-open first on PATH),
// as its one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/stand_in_opener.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

TEST(WindowOpensLinks, ALinkAskedForByAHandlerReachesTheOpener) {
  const base::testing::StandInOpener opener(0);  // PATH is set before any thread starts
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo links";
  spec.size = Points{200, 120};
  spec.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>([](el::HS, bool, el::Tx& tx) {
    tx.open_url("https://talvo.test/account");
    return true;
  });
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  LoopView view(run.loop());
  ASSERT_TRUE(run.host()->activate(view, true));
  ASSERT_TRUE(run.until([&] { return opener.ran(); })) << "the link never reached the opener";
  EXPECT_EQ(opener.wait_for_run().arguments, std::vector<std::string>{"https://talvo.test/account"});
  EXPECT_TRUE(run.state().opened_urls.empty()) << "a window opens its links instead of recording them";
}

}  // namespace
}  // namespace kelp::windows
