// Handlers' selection requests, made in a press handler and applied by the
// same frame after its commit.

#include "kelp/el/el.h"
#include "kelp/selection/requests.h"

#include <gtest/gtest.h>

#include "kelp/selection/testing/page.h"

namespace kelp::selection {
namespace {

using Request = runtime::SelectionRequest;
using testing::PageWindow;

// The selection a case should leave. Keys are short and go through PageWindow::path before they
// are compared; offsets count bytes, and with an empty focus both lie in the anchor's text.
struct Expect {
  std::string anchor, focus;  // own keys; focus empty: inside the anchor's text
  std::uint64_t anchor_offset = 0, focus_offset = 0;
};

TEST(SelectionRequests, AHandlersRequestSetsTheSelectionInTheFrame) {
  struct Case {
    const char* name;
    Request request;
    std::optional<Expect> after;  // none: no selection
  };
  // Backwards ranges collapse at their start (3 to 1 gives 3, 3), ends past the text are clamped
  // (90 gives 5), and offsets inside a character move down to its first byte (1 and 4 in "été"
  // give 0 and 3). Requests that find no text to select expect the starting selection, "a" from 0
  // to 1, unchanged.
  const Case cases[] = {
      {"a range", {Request::SelectRange{.key = "b", .start = 1, .end = 4}}, Expect{"b", "", 1, 4}},
      {"a range given backwards", {Request::SelectRange{.key = "b", .start = 3, .end = 1}}, Expect{"b", "", 3, 3}},
      {"an end past the text", {Request::SelectRange{.key = "b", .start = 2, .end = 90}}, Expect{"b", "", 2, 5}},
      {"offsets inside characters", {Request::SelectRange{.key = "lone", .start = 1, .end = 4}}, Expect{"lone", "", 0, 3}},
      {"a key path", {Request::SelectRange{.key = "doc/a", .start = 0, .end = 2}}, Expect{"a", "", 0, 2}},
      {"a range in a container, not a text", {Request::SelectRange{.key = "doc", .start = 0, .end = 2}},
       Expect{"a", "", 0, 1}},
      {"all of a scope", {Request::SelectAll{.key = "doc"}}, Expect{"a", "c", 0, 5}},
      {"all of a text outside any scope", {Request::SelectAll{.key = "lone"}}, Expect{"lone", "", 0, 5}},
      {"all of an element without text", {Request::SelectAll{.key = "button"}}, Expect{"a", "", 0, 1}},
      {"a key that names nothing", {Request::SelectAll{.key = "nowhere"}}, Expect{"a", "", 0, 1}},
      {"clear", {Request::Clear{}}, std::nullopt},
  };
  for (const Case& c : cases) {
    PageWindow p;
    p.page.lone = "\xC3\xA9t\xC3\xA9";  // "été": two-byte characters at bytes 0 and 3
    // The empty edit commits the page again, so the new `lone` text is in place before the press.
    p.recommit([](testing::Page&) {});
    // A selection to start from: the first byte of "a".
    window_state::SelectionState& s = p.state();
    // Focus stays unset, which puts both ends in "a"; a refused request must leave exactly this.
    s.anchor_key = p.path("a");
    s.anchor_text = "Hello";
    s.focus_offset = 1;
    p.page.press = [&](el::Tx& tx) { tx.select(c.request); };
    p.press();
    // Stops here on a mismatch, since the checks below dereference the anchor key.
    ASSERT_EQ(s.anchor_key.has_value(), c.after.has_value()) << c.name;
    if (!c.after) continue;
    EXPECT_EQ(*s.anchor_key, p.path(c.after->anchor)) << c.name;
    EXPECT_EQ(s.focus ? s.focus->key : "", c.after->focus.empty() ? "" : p.path(c.after->focus)) << c.name;
    EXPECT_EQ(s.anchor_offset, c.after->anchor_offset) << c.name;
    EXPECT_EQ(s.focus_offset, c.after->focus_offset) << c.name;
  }
}

TEST(SelectionRequests, ASilentRequestReachesNoChangeHandler) {
  for (const bool silent : {false, true}) {
    PageWindow p;
    p.page.press = [&](el::Tx& tx) { tx.select({Request::SelectRange{.key = "a", .start = 0, .end = 3}}, silent); };
    p.press();
    // Silent or not, the selection itself must be made; the flag only decides whether the change
    // handler is told.
    ASSERT_TRUE(p.state().anchor_key.has_value());
    p.frame(0.016);  // the change events of the request's frame are routed
    // The heard request gives exactly one notice, the silent one none.
    EXPECT_EQ(p.page.notices, silent ? 0 : 1) << (silent ? "silent" : "heard");
  }
}

}  // namespace
}  // namespace kelp::selection
