// The worker's own writes on a private X server: a secret write with an
// expiry is ours until another client (xclip) replaces it or its time is up,
// and its lease hears which; a rich copy read back unchanged is our own.
#include "kelp/windows/clipboard_owner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "base/run_program.h"
#include "base/testing/xvfb.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/clipboard_worker.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/window_requests.h"

namespace kelp::windows {
namespace {

using runtime::ClipboardStatusKind;

// Gives the clipboard as another X client sees it. A failed start, a missing exit status and an
// unsuccessful exit all become \"<no answer>\", which is also what the tests expect once the
// clipboard has no owner.
std::string xclip_paste(const std::string& target = "UTF8_STRING") {
  const auto out = base::run_program({.argv = {"xclip", "-o", "-selection", "clipboard", "-t", target},
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = true,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  return out && out->status && out->status->success() ? out->out : "<no answer>";
}

// Returns void because ASSERT_TRUE needs that. xclip leaves a process in the background to serve
// the selection, which could hold a captured output pipe open, so output is not captured.
void xclip_copy(const std::string& text) {
  const auto out = base::run_program({.argv = {"xclip", "-i", "-selection", "clipboard"},
                                      .environment = std::nullopt,
                                      .input = text,
                                      .capture_output = false,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  ASSERT_TRUE(out && out->status && out->status->success()) << "xclip could not copy";
}

// Every report a lease received, in order, for the test to wait on.
struct Reports {
  // Guards `seen`, which the listener appends to while the test waits in wait_for.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ClipboardStatusKind> seen;
  // Filled in only after set_clipboard_secret returns, since that call needs the listener before
  // there is a lease to point to. It must be set before the write reaches the worker, because the
  // listener dereferences it.
  const runtime::ClipboardLease* lease = nullptr;

  std::function<void()> listener() {
    return [this] {
      const std::lock_guard lock(mutex);
      // Records the kind the lease shows at the moment of the call, so the order of `seen` is the
      // order of the reports.
      seen.push_back(lease->status()->kind);
      changed.notify_all();
    };
  }
  // The reports once there are `n` of them (or after a minute, whatever came).
  std::vector<ClipboardStatusKind> wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    // The predicate is checked before waiting, so reports that came earlier count. A missing
    // report ends in a failed comparison after a minute instead of a hang, and a surplus one
    // already received also breaks the equality in the tests.
    changed.wait_for(lock, std::chrono::minutes(1), [&] { return seen.size() >= n; });
    return seen;
  }
};

// Gives each test its own X server and a worker that starts after it. Writes take the path of a
// real window: into the window state's clipboard, then through drain to the worker.
class ClipboardLeases : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops a worker left by an earlier test, so that the one used here does not stay tied to a
    // display that is gone. start returns an error text, empty on success.
    clipboard::stop_worker();
    ASSERT_EQ(xvfb_.start(), "");
  }
  // TearDown runs before the fixture's members are destroyed, so the worker ends while its X
  // server is still up.
  void TearDown() override { clipboard::stop_worker(); }

  // Queues a secret write through a handler's transaction and hands it to the worker.
  std::shared_ptr<runtime::ClipboardLease> write_secret(std::string text, std::chrono::nanoseconds expiry, Reports& r) {
    runtime::Tx tx;
    std::shared_ptr<runtime::ClipboardLease> lease = tx.set_clipboard_secret(std::move(text), expiry, r.listener());
    // Must come before drain, as the worker may report as soon as it has the write. This is a raw
    // pointer, so the caller keeps the returned lease for as long as it waits on reports.
    r.lease = lease.get();
    rt().clipboard.take(tx);
    requests_.drain(window_.runtime());
    return lease;
  }
  window_state::WindowState& rt() { return window_.state(); }

  // Declared first and so destroyed last, after the window and its requests.
  talvo::fixtures::Xvfb xvfb_;
  runtime::testing::BareWindow window_{{.width = 200.0f, .height = 100.0f}};
  WindowRequests requests_{std::make_shared<WindowHandle>()};
};

TEST_F(ClipboardLeases, AnExpiringWriteReplacedByAnotherProgramIsReportedAndNotCleared) {
  Reports reports;
  // Thirty seconds is far longer than the steps below should take, so it is the other program's
  // copy that ends the lease and not the deadline.
  const auto lease = write_secret("hunter2", std::chrono::seconds(30), reports);
  EXPECT_EQ(reports.wait_for(1), std::vector{ClipboardStatusKind::Written});
  EXPECT_EQ(testing::asked_until(std::string("hunter2"), [] { return xclip_paste(); }), "hunter2");
  xclip_copy("from another program");
  // Waiting for the second report before pasting means the paste below looks at the clipboard
  // after the loss was noticed.
  EXPECT_EQ(reports.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Replaced}));
  EXPECT_EQ(xclip_paste(), "from another program") << "what another program put there stays";
}

TEST_F(ClipboardLeases, AnExpiringWriteStillOursAtItsDeadlineIsCleared) {
  Reports reports;
  // Nothing else touches the clipboard, so the 300 ms deadline is what ends this write, with
  // Cleared and not Replaced.
  const auto lease = write_secret("hunter2", std::chrono::milliseconds(300), reports);
  EXPECT_EQ(reports.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Cleared}));
  // After the clear no client owns the selection, so xclip exits with an error and the helper
  // gives its placeholder.
  EXPECT_EQ(xclip_paste(), "<no answer>");
}

TEST_F(ClipboardLeases, ASecretWriteOffersItsTextAloneAndACancelledOneIsNotMade) {
  Reports reports;
  // Builds the transaction by hand instead of calling write_secret, to slip HTML into the content
  // before it is taken.
  runtime::Tx tx;
  auto lease = tx.set_clipboard_secret("pw", std::chrono::seconds(30), reports.listener());
  reports.lease = lease.get();
  // ClipboardOwner::prepare should strip this, because the content has an expiry.
  tx.clipboard->html = "<b>pw</b>";
  rt().clipboard.take(tx);
  requests_.drain(window_.runtime());
  EXPECT_EQ(reports.wait_for(1), std::vector{ClipboardStatusKind::Written});
  std::promise<std::optional<runtime::ClipboardContent>> read;
  // The answer comes through a callback; the promise turns it into a blocking read. Capturing by
  // reference works because get() below waits within the same scope.
  clipboard::running()->read(clipboard::ReadMode::rich, [&](std::optional<runtime::ClipboardContent> c) { read.set_value(std::move(c)); });
  const std::optional<runtime::ClipboardContent> got = read.get_future().get();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->text, "pw");
  EXPECT_EQ(got->html, std::nullopt) << "a secret goes out as plain text only";
  // The hint is a target of its own beside the text, so it has to be asked for by name.
  EXPECT_EQ(xclip_paste("x-kde-passwordManagerHint"), "secret") << "clipboard managers are told to keep it out of their history";

  Reports cancelled;
  runtime::Tx later;
  auto second = later.set_clipboard_secret("never", std::chrono::seconds(30), cancelled.listener());
  cancelled.lease = second.get();
  // Cancelled before the worker gets the write. prepare then returns false, so the clipboard keeps
  // \"pw\" and the lease hears nothing, not even Written.
  second->cancel();
  rt().clipboard.take(later);
  requests_.drain(window_.runtime());
  EXPECT_EQ(testing::asked_until(std::string("pw"), [] { return xclip_paste(); }), "pw") << "the cancelled write was not made";
  EXPECT_TRUE(cancelled.seen.empty());
}

// A lease holder takes its own write off the clipboard by naming its lease;
// a clear that names an older write does nothing to the newer one that owns it.
TEST_F(ClipboardLeases, AClearNamingALeaseActsOnlyOnTheWriteThatOwnsTheClipboard) {
  Reports older, newer;
  const auto first = write_secret("first secret", std::chrono::seconds(30), older);
  EXPECT_EQ(older.wait_for(1), std::vector{ClipboardStatusKind::Written});
  const auto second = write_secret("second secret", std::chrono::seconds(30), newer);
  EXPECT_EQ(newer.wait_for(1), std::vector{ClipboardStatusKind::Written});
  // ClipboardOwner::written releases the old owner before it reports the new one, so the older
  // lease hears Replaced although the replacing write is our own.
  EXPECT_EQ(older.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Replaced}));

  // True here says only that the request went out. This lease no longer owns the clipboard, and
  // the checks below show that nothing was cleared.
  ASSERT_TRUE(first->clear());
  // The worker serves its messages in order: its answer to a read posted
  // after the clear comes once the clear was served.
  std::promise<std::optional<runtime::ClipboardContent>> read;
  clipboard::running()->read(clipboard::ReadMode::text,
                             [&](std::optional<runtime::ClipboardContent> c) { read.set_value(std::move(c)); });
  const std::optional<runtime::ClipboardContent> after = read.get_future().get();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->text, "second secret") << "the older lease's clear left the newer write";
  EXPECT_EQ(xclip_paste(), "second secret");
  // Still a single report: the older lease's clear did not reach the newer lease either.
  EXPECT_EQ(newer.wait_for(1), std::vector{ClipboardStatusKind::Written});

  // The same call on the lease that does own the clipboard empties it and reports Cleared.
  ASSERT_TRUE(second->clear());
  EXPECT_EQ(newer.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Cleared}));
  EXPECT_EQ(xclip_paste(), "<no answer>");

  EXPECT_FALSE(std::make_shared<runtime::ClipboardLease>()->clear()) << "a write never sent cannot be cleared";
}

TEST_F(ClipboardLeases, ACopyFromOurOwnRichFieldReadsBackAsOurOwnRichContent) {
  el::EditState field = el::EditState::from_text("hi Ann and Bo");
  field.rich = true;
  // Ranges are half open: in \"hi Ann and Bo\", 3 to 6 is \"Ann\" and 11 to 13 is \"Bo\". Anchor 0
  // and caret 13 then select the whole text.
  field.marks = {{el::MarkKind::Pill, {3, 6}, "user:7"}, {el::MarkKind::Pill, {11, 13}, "user:9"}};
  field.anchor = 0;
  field.caret = 13;
  field.after_edit();
  const std::string html = edit::copy_selection(field);
  // ClipboardOwner::written looks for this very span start before it records any pills. Without it
  // the own_rich check below could not succeed.
  ASSERT_NE(html.find("<span data-pill="), std::string::npos) << html;
  // An ordinary write with neither lease nor expiry, which is the kind whose pills are remembered.
  rt().clipboard.write = runtime::ClipboardContent{.text = field.text, .html = html};
  requests_.drain(window_.runtime());

  const auto read_rich = [] {
    std::promise<std::optional<runtime::ClipboardContent>> read;
    clipboard::running()->read(clipboard::ReadMode::rich,
                               [&](std::optional<runtime::ClipboardContent> c) { read.set_value(std::move(c)); });
    return read.get_future().get();
  };
  const std::optional<runtime::ClipboardContent> own = read_rich();
  ASSERT_TRUE(own.has_value());
  // Set by ClipboardOwner::mark, which needs both the pills and the text hash to match what was
  // written.
  EXPECT_TRUE(own->own_rich);
  EXPECT_EQ(own->html, html);

  // Another program's copy of other text with the same markup is not ours.
  xclip_copy("hi Ann and Bo!");
  // Waits until the new copy is visible, so the read below cannot still find our own content.
  EXPECT_EQ(testing::asked_until(std::string("hi Ann and Bo!"), [] { return xclip_paste(); }), "hi Ann and Bo!");
  const std::optional<runtime::ClipboardContent> theirs = read_rich();
  ASSERT_TRUE(theirs.has_value());
  // Losing the clipboard does not make the owner forget its pills, so the content has to tell the
  // two apart. The added \"!\" alone gives another text hash.
  EXPECT_FALSE(theirs->own_rich);
}

// The same on a headless sway, with wl-clipboard's programs as the other client.
std::string wl_paste() {
  // wl-paste would otherwise add a newline, and the tests compare the text exactly.
  const auto out = base::run_program({.argv = {"wl-paste", "--no-newline"},
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = true,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30)});
  return out && out->status && out->status->success() ? out->out : "<no answer>";
}

void wl_copy(const std::string& text) {
  // The text goes as an argument, so no input is needed. Like xclip, wl-copy stays in the
  // background to serve the clipboard, and its output is not captured.
  const auto out = base::run_program({.argv = {"wl-copy", text},
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = false,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30)});
  ASSERT_TRUE(out && out->status && out->status->success()) << "wl-copy failed";
}

class WaylandLeases : public ::testing::Test {
 protected:
  void SetUp() override {
    clipboard::stop_worker();
    sway_ = std::make_unique<platform::wayland::testing::HeadlessSway>();
    sway_->use();
    // With no DISPLAY the worker cannot connect to an X server by default, so the test exercises
    // the Wayland side.
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    // The worker goes first, while the compositor it talks to is still running.
    clipboard::stop_worker();
    sway_.reset();
  }
  std::shared_ptr<runtime::ClipboardLease> write_secret(std::string text, std::chrono::nanoseconds expiry, Reports& r) {
    runtime::Tx tx;
    std::shared_ptr<runtime::ClipboardLease> lease = tx.set_clipboard_secret(std::move(text), expiry, r.listener());
    r.lease = lease.get();
    window_.state().clipboard.take(tx);
    requests_.drain(window_.runtime());
    return lease;
  }

  // Held by pointer so that SetUp and TearDown decide its lifetime; it ends before the window and
  // requests are destroyed.
  std::unique_ptr<platform::wayland::testing::HeadlessSway> sway_;
  runtime::testing::BareWindow window_{{.width = 200.0f, .height = 100.0f}};
  WindowRequests requests_{std::make_shared<WindowHandle>()};
};

// Runs three phases in a row on one worker: a secret replaced by wl-copy, a secret that expires,
// and a rich copy read back. Each phase waits for its last report or answer, so the next starts
// from a known state.
TEST_F(WaylandLeases, ExpiringWritesAreReplacedOrClearedAndOurRichCopyIsKnown) {
  Reports replaced;
  const auto first = write_secret("hunter2", std::chrono::seconds(30), replaced);
  EXPECT_EQ(replaced.wait_for(1), std::vector{ClipboardStatusKind::Written});
  EXPECT_EQ(testing::asked_until(std::string("hunter2"), wl_paste), "hunter2");
  wl_copy("from wl-copy");
  EXPECT_EQ(replaced.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Replaced}));
  EXPECT_EQ(wl_paste(), "from wl-copy") << "what another program put there stays";

  Reports expired;
  const auto second = write_secret("hunter3", std::chrono::milliseconds(300), expired);
  EXPECT_EQ(expired.wait_for(2), (std::vector{ClipboardStatusKind::Written, ClipboardStatusKind::Cleared}));
  EXPECT_EQ(wl_paste(), "<no answer>");

  el::EditState field = el::EditState::from_text("hi Ann");
  field.rich = true;
  // 3 to 6 is \"Ann\", and caret 6 is the end of the text, so the copy covers the same text that
  // is written beside it.
  field.marks = {{el::MarkKind::Pill, {3, 6}, "user:7"}};
  field.anchor = 0;
  field.caret = 6;
  field.after_edit();
  window_.state().clipboard.write = runtime::ClipboardContent{.text = field.text, .html = edit::copy_selection(field)};
  requests_.drain(window_.runtime());
  std::promise<std::optional<runtime::ClipboardContent>> read;
  clipboard::running()->read(clipboard::ReadMode::rich,
                             [&](std::optional<runtime::ClipboardContent> c) { read.set_value(std::move(c)); });
  const std::optional<runtime::ClipboardContent> own = read.get_future().get();
  ASSERT_TRUE(own.has_value());
  // The expired secret before it cleared the owner's records, so this match comes from the rich
  // write alone.
  EXPECT_TRUE(own->own_rich);
}

TEST(ClipboardOwnerHash, IsKeyedAndCoversTheWholeText) {
  // Fixed keys, unlike the random ones a ClipboardOwner draws, so the expected values stay
  // constant.
  const std::array<std::uint64_t, 2> keys{1, 2};
  // SipHash-1-3 with keys (1, 2) of "abc" and "" each followed by 0xFF, as a
  // reference implementation gives them (one that reproduces SipHash-2-4's
  // published vector for the empty message under key 00..0f).
  EXPECT_EQ(clipboard::text_hash("abc", keys), 0x918ef7d8570bcbf0u);
  EXPECT_EQ(clipboard::text_hash("", keys), 0xc140be183c1a304bu);
  // 21 bytes and the 0xFF make 22: two whole blocks and 6 bytes left over, where the two shorter
  // texts only reach the final block.
  EXPECT_EQ(clipboard::text_hash("dictated into a field", keys), 0x9eb9a762cff64e47u);  // whole 8-byte blocks
  EXPECT_NE(clipboard::text_hash("abc", keys), clipboard::text_hash("abd", keys));
  EXPECT_NE(clipboard::text_hash("abc", keys), clipboard::text_hash("abc", {1, 3}));
  // The first hashes one 0xFF byte and the second two, so the closing byte does not make them
  // collide.
  EXPECT_NE(clipboard::text_hash("", keys), clipboard::text_hash(std::string(1, '\xff'), keys));
}

}  // namespace
}  // namespace kelp::windows
