/*
 * Checks which strings count as openable URLs and what happens to a list of them. An opener that
 * only records stands in for the platform, so the tests can compare what reached it, what was kept
 * in `opened` and what was written to the error stream. The last test sends a list through a whole
 * Runtime, where a refusal ends up on stderr.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/reads/open_urls.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

// The opener's side of the seam: what reached it, in order.
class RecordingOpener final : public UrlOpener {
 public:
  std::vector<std::string> urls;
  // The URL is recorded before the failure is decided, so `urls` also holds the ones that returned
  // an error.
  std::expected<void, base::Error> open(const std::string& url) override {
    urls.push_back(url);
    if (url.ends_with("fail")) return std::unexpected(base::Error("no handler"));
    return {};
  }
};

TEST(OpenUrls, OnlyAbsoluteUrlsReachTheOpener) {
  struct Case {
    const char* url;
    bool openable;
  };
  // An https URL needs "//" and a host, while mailto: and a custom scheme pass without them. An
  // upper-case scheme passes too.
  const Case cases[] = {
      {"https://example.com/a?b#c", true},
      {"HTTP://example.com", true},
      {"mailto:someone@example.com", true},
      {"x-custom+v1.2:thing", true},
      {"-https://example.com", false},  // an option to the program
      {"--help", false},
      {"report.pdf", false},            // a file name
      {"/etc/passwd", false},
      {"https:", false},
      {"https:example.com", false},     // no host
      {"https:///path", false},
      {":nothing", false},
      {"1http://example.com", false},
      {"ht tp://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_openable_url(c.url).has_value(), c.openable) << c.url;
}

TEST(OpenUrls, RefusedAndFailedUrlsWriteOneLineEachAndTheRestGoOn) {
  RecordingOpener opener;
  std::vector<std::string> opened;
  std::ostringstream err;
  // "-x" is refused before the opener and the "fail" URL by the opener, so two lines are written
  // although three URLs reach it.
  open_urls({"-x", "https://a.example", "https://b.example/fail", "mailto:c@example.com"}, true, opened, opener, err);
  EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://a.example", "https://b.example/fail", "mailto:c@example.com"}));
  EXPECT_EQ(err.str(),
            "kelp: open_url(-x): not an absolute URL\n"
            "kelp: open_url(https://b.example/fail): no handler\n");
  EXPECT_TRUE(opened.empty());
}

TEST(OpenUrls, WithoutOpeningLinksEveryUrlIsKept) {
  RecordingOpener opener;
  std::vector<std::string> opened;
  std::ostringstream err;
  // With opening off nothing is checked: even "-x" and "file" are kept, in order and without an
  // error line.
  open_urls({"https://a.example", "-x", "file"}, false, opened, opener, err);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example", "-x", "file"}));
  EXPECT_TRUE(opener.urls.empty());
  EXPECT_TRUE(err.str().empty());
}

TEST(OpenUrls, TheRuntimeHandsOnlyAbsoluteUrlsToItsOpener) {
  // The least input service records what reaches its opener in `opened_urls`.
  Runtime rt(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true, nullptr, 100, 100, 1);
  rt.opens_links = true;
  ::testing::internal::CaptureStderr();
  rt.open_urls({"--option", "https://a.example/"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kelp: open_url(--option): not an absolute URL\n");
  EXPECT_EQ(rt.opened_urls, (std::vector<std::string>{"https://a.example/"}));
}

}  // namespace
}  // namespace kelp::runtime
