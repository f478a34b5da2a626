// Handlers' clipboard reads: registered under consecutive ids when their
// frame ends, answered once by the event that carries the content.
#include "kelp/runtime/events/clipboard_requests.h"

#include <gtest/gtest.h>

#include "kelp/input/testing/window.h"
#include "kelp/dispatch/clipboard_reply.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {
namespace {

// A window runtime with the input service, which dispatches queued events.
std::unique_ptr<Runtime> make_runtime() { return input::testing::TestWindow().release_runtime(); }

// A read whose callback notes the text it was given.
ClipboardReadCallback noting(std::vector<std::string>& seen, std::string tag) {
  return [&seen, tag = std::move(tag)](const el::HandlerStates&, const ClipboardContent& c, Tx&) {
    seen.push_back(tag + ":" + c.text);
  };
}

TEST(ClipboardReads, ReadsOfATransactionGetConsecutiveIdsInOrder) {
  std::vector<std::string> seen;
  ClipboardRequests requests;
  requests.read_sequence = 7;
  Tx first;
  first.read_clipboard(noting(seen, "a"));
  Tx later;
  later.read_clipboard(noting(seen, "b"));
  later.read_clipboard(noting(seen, "c"));
  // A copy of the transaction's request list already registered elsewhere is skipped.
  const ClipboardReadCell taken = later.clipboard_reads.back();
  std::exchange(*taken, std::nullopt);
  first.append(std::move(later));
  requests.take(first);
  EXPECT_TRUE(first.clipboard_reads.empty());
  EXPECT_EQ(requests.reads, (std::vector<std::uint64_t>{8, 9}));
  EXPECT_EQ(requests.read_sequence, 9u);

  // Each callback answers once, under its own id.
  std::optional<ClipboardReadCallback> b = requests.answer(9);
  ASSERT_TRUE(b.has_value());
  Tx tx;
  ClipboardContent content{.text = "x"};
  (*b)(make_runtime()->handler_states(), content, tx);
  EXPECT_EQ(seen, std::vector<std::string>{"b:x"});
  EXPECT_FALSE(requests.answer(9).has_value());
  EXPECT_TRUE(requests.answer(8).has_value());
  EXPECT_FALSE(requests.answer(10).has_value());
}

// The answer reaches the callback in the next frame's input step; what the
// callback asks of its transaction is carried out like any handler's.
TEST(ClipboardReads, TheAnswerRunsTheCallbackOnceWithTheContent) {
  auto rt = make_runtime();
  rt->input.sanitize_html = [](std::string_view html) { return "clean " + std::string(html); };
  std::vector<ClipboardContent> answers;
  rt->pending_tx.read_clipboard([&](const el::HandlerStates&, const ClipboardContent& c, Tx& tx) {
    answers.push_back(c);
    tx.set_clipboard_text("echo " + c.text);
  });
  rt->frame(0.0, 0.0);
  ASSERT_EQ(rt->clipboard.reads, std::vector<std::uint64_t>{1});
  EXPECT_TRUE(answers.empty()) << "nothing runs before the answer";

  dispatch::queue_clipboard_reply(*rt, 99, ClipboardContent{.text = "for nobody"});  // no read waits under 99
  dispatch::queue_clipboard_reply(*rt, 1, ClipboardContent{.text = "from the clipboard", .files = {"/tmp/a"}, .html = "<i>x</i>"});
  dispatch::queue_clipboard_reply(*rt, 1, ClipboardContent{.text = "answered twice"});
  rt->frame(0.016, 0.016);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, "from the clipboard");
  EXPECT_EQ(answers[0].files, std::vector<std::string>{"/tmp/a"});
  EXPECT_EQ(answers[0].html, "clean <i>x</i>") << "HTML is sanitised before a handler sees it";
  ASSERT_TRUE(rt->clipboard.write.has_value()) << "the callback's transaction was applied";
  EXPECT_EQ(rt->clipboard.write->text, "echo from the clipboard");
  EXPECT_TRUE(rt->clipboard.waiting.empty());
}

TEST(ClipboardReads, WithoutAWindowsSanitiserTheBuiltInOneCleansTheHtml) {
  auto rt = make_runtime();
  std::optional<std::optional<std::string>> html;
  rt->pending_tx.read_clipboard(
      [&](const el::HandlerStates&, const ClipboardContent& c, Tx&) { html = c.html; });
  rt->frame(0.0, 0.0);
  dispatch::queue_clipboard_reply(*rt, 1, ClipboardContent{.text = "t", .html = "<b onclick=\"x()\">t</b><script>x</script>"});
  rt->frame(0.016, 0.016);
  ASSERT_TRUE(html.has_value());
  EXPECT_EQ(*html, std::optional<std::string>("<b>t</b>"));
}

}  // namespace
}  // namespace kelp::runtime
