#include "kelp/el/el.h"
#include "kelp/open_url/collect_requests.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/testing/stand_in_opener.h"
#include "base/testing/temp_dir.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::open_url {
namespace {

using base::testing::OpenerGate;
using base::testing::StandInOpener;

// The opener's side of the seam: what reached it, in order.
class RecordingOpener final : public UrlOpener {
 public:
  std::vector<std::string> urls;
  std::expected<void, base::Error> open(const std::string& url) override {
    urls.push_back(url);
    if (url.ends_with("fail")) return std::unexpected(base::Error("no handler"));
    return {};
  }
};

// Standard error for one scope, caught where every thread's writes land, its
// file descriptor, so that a late writer never reaches a stream of the test's.
class CaughtStandardError {
 public:
  // The duplicate keeps the real standard error reachable while descriptor 2 points at the file;
  // the destructor needs it to undo the redirection.
  CaughtStandardError() : file_("stderr"), saved_(::dup(2)) {
    // O_CLOEXEC stays with fd alone: dup2 doesn't copy the flag, so a child process still inherits
    // the redirected descriptor 2.
    const int fd = ::open((file_.path() / "caught").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  // file_ is destroyed after this body, so descriptor 2 no longer refers to the caught file by
  // then.
  ~CaughtStandardError() {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  CaughtStandardError(const CaughtStandardError&) = delete;
  CaughtStandardError& operator=(const CaughtStandardError&) = delete;

  // Opens the file afresh on each call, so the result is all that was written so far, perhaps with
  // an unfinished last line.
  std::string text() const {
    std::ifstream in(file_.path() / "caught");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until `count` whole lines have been written.
  std::string wait_for_lines(std::size_t count) const {
    // Ends only once enough newlines are there, so callers ask for no more lines than they know
    // will come.
    while (true) {
      std::string caught = text();
      if (static_cast<std::size_t>(std::ranges::count(caught, '\n')) >= count) return caught;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  base::testing::TempDir file_;
  int saved_;
};

// A runtime whose next frame asks, from the application's frame callback, to
// open `urls`, as a handler's `Tx` does.
std::unique_ptr<runtime::Runtime> asking_runtime(std::vector<std::string> urls, bool opens_links) {
  auto rt = std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                               runtime::app_state(0), true, nullptr, 100, 100, 1);
  rt->opens_links = opens_links;
  // The flag lives in the closure, which is mutable for its sake; std::exchange lets the first
  // tick through and makes later ones ask for nothing.
  rt->tick = [urls = std::move(urls), asked = false](el::StateRef, runtime::Tx& tx, double) mutable {
    if (!std::exchange(asked, true)) {
      for (const std::string& url : urls) tx.open_url(url);
    }
    return false;
  };
  return rt;
}

TEST(CollectRequests, FailedUrlsWriteOneLineEachAndTheRestGoOn) {
  RecordingOpener opener;
  std::vector<std::string> opened;
  std::ostringstream err;
  // The failing URL stands in the middle, so the mailto after it shows that the loop goes on.
  collect_requests({"https://a.example", "https://b.example/fail", "mailto:c@example.com"}, true, opened, opener, err);
  EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://a.example", "https://b.example/fail", "mailto:c@example.com"}));
  EXPECT_EQ(err.str(), "kelp: open_url(https://b.example/fail): no handler\n");
  EXPECT_TRUE(opened.empty());
}

TEST(CollectRequests, WithoutOpeningLinksEveryUrlIsKept) {
  RecordingOpener opener;
  std::vector<std::string> opened;
  std::ostringstream err;
  // "-x" and "file" aren't proper links, yet they are kept as given and cause no error line.
  collect_requests({"https://a.example", "-x", "file"}, false, opened, opener, err);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example", "-x", "file"}));
  EXPECT_TRUE(opener.urls.empty());
  EXPECT_TRUE(err.str().empty());
}

TEST(CollectRequests, ARuntimeThatOpensLinksHandsEachToTheOpenerAndReportsAFailingOne) {
  const StandInOpener opener(4, OpenerGate::closed);
  CaughtStandardError caught;
  auto rt = asking_runtime({"file:///etc/passwd", "https://example.com/help?topic=links"}, true);
  rt->frame(0.016, 0.016);
  // The refused link is reported at once; the other one's opener is still at its gate.
  EXPECT_EQ(caught.text(), "kelp: open_url(file:///etc/passwd): links with the file: scheme can't be opened\n");
  const auto run = opener.wait_for_run();
  EXPECT_EQ(run.arguments, std::vector<std::string>{"https://example.com/help?topic=links"});
  opener.open_gate();
  // The exit status is reported some time after the gate opens, hence the wait instead of a single
  // read.
  EXPECT_EQ(caught.wait_for_lines(2),
            "kelp: open_url(file:///etc/passwd): links with the file: scheme can't be opened\n"
            "kelp: open_url(https://example.com/help?topic=links): couldn't open the link: xdg-open exit status: 4\n");
  StandInOpener::wait_until_reaped(run.pid);
  EXPECT_TRUE(rt->opened_urls.empty());
}

TEST(CollectRequests, ASucceedingOpenerReportsNothingAndIsReaped) {
  const StandInOpener opener(0);
  CaughtStandardError caught;
  auto rt = asking_runtime({"mailto:ann@example.com"}, true);
  rt->frame(0.016, 0.016);
  const auto run = opener.wait_for_run();
  EXPECT_EQ(run.arguments, std::vector<std::string>{"mailto:ann@example.com"});
  // The absence of a line can't be waited for, so the child's end is awaited first and the text
  // read afterwards.
  StandInOpener::wait_until_reaped(run.pid);
  EXPECT_EQ(caught.text(), "");
}

TEST(CollectRequests, ARuntimeThatOnlyRecordsKeepsTheLinksAndRunsNoOpener) {
  const StandInOpener opener(0);
  auto rt = asking_runtime({"https://example.com/", "file:///etc/passwd"}, false);
  rt->frame(0.016, 0.016);
  // The file: link is kept as well: its scheme is refused only on the way to an opener.
  EXPECT_EQ(rt->opened_urls, (std::vector<std::string>{"https://example.com/", "file:///etc/passwd"}));
  EXPECT_FALSE(opener.ran());
}

}  // namespace
}  // namespace kelp::open_url
