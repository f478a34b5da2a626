#include "kelp/el/el.h"
#include "kelp/open_url/collect_requests.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <streambuf>

#include "base/testing/stand_in_opener.h"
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

// Standard error for one scope, whatever thread writes to it, with a wait for
// its next line.
class CaughtStandardError final : public std::streambuf {
 public:
  CaughtStandardError() : old_(std::cerr.rdbuf(this)) {}
  ~CaughtStandardError() override { std::cerr.rdbuf(old_); }
  CaughtStandardError(const CaughtStandardError&) = delete;
  CaughtStandardError& operator=(const CaughtStandardError&) = delete;

  std::string text() {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  // Waits until `count` whole lines have been written.
  std::string wait_for_lines(std::size_t count) {
    std::unique_lock lock(mutex_);
    lines_written_.wait(lock, [&] { return static_cast<std::size_t>(std::ranges::count(text_, '\n')) >= count; });
    return text_;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    {
      const std::lock_guard lock(mutex_);
      text_.append(s, static_cast<std::size_t>(n));
    }
    lines_written_.notify_all();
    return n;
  }

 private:
  std::streambuf* old_;
  std::mutex mutex_;
  std::condition_variable lines_written_;
  std::string text_;
};

// A runtime whose next frame asks, from the application's frame callback, to
// open `urls`, as a handler's `Tx` does.
std::unique_ptr<runtime::Runtime> asking_runtime(std::vector<std::string> urls, bool opens_links) {
  auto rt = std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); },
                                               runtime::app_state(0), true, nullptr, 100, 100, 1);
  rt->opens_links = opens_links;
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
  collect_requests({"https://a.example", "https://b.example/fail", "mailto:c@example.com"}, true, opened, opener, err);
  EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://a.example", "https://b.example/fail", "mailto:c@example.com"}));
  EXPECT_EQ(err.str(), "kelp: open_url(https://b.example/fail): no handler\n");
  EXPECT_TRUE(opened.empty());
}

TEST(CollectRequests, WithoutOpeningLinksEveryUrlIsKept) {
  RecordingOpener opener;
  std::vector<std::string> opened;
  std::ostringstream err;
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
  StandInOpener::wait_until_reaped(run.pid);
  EXPECT_EQ(caught.text(), "");
}

TEST(CollectRequests, ARuntimeThatOnlyRecordsKeepsTheLinksAndRunsNoOpener) {
  const StandInOpener opener(0);
  auto rt = asking_runtime({"https://example.com/", "file:///etc/passwd"}, false);
  rt->frame(0.016, 0.016);
  EXPECT_EQ(rt->opened_urls, (std::vector<std::string>{"https://example.com/", "file:///etc/passwd"}));
  EXPECT_FALSE(opener.ran());
}

}  // namespace
}  // namespace kelp::open_url
