// The clipboard work of a handler turn becomes the window's as the turn's
// transaction is applied: a paste gets its target then, a clear acts on what
// earlier turns left pending, and a frame callback run while the window idles
// leaves its work where the host hands it to the clipboard without a frame.
#include "kelp/runtime/effects/apply.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/input/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/runtime/window_resize/window_resize.h"

namespace kelp::runtime {
namespace {

using input::testing::TestWindow;
using PasteTarget = std::optional<std::optional<std::string>>;

// A settled window with a text field and a plain element.
void install(TestWindow& w) {
  w.install({{.key = "field", .parent = std::nullopt, .rect = {0, 0, 100, 30}, .handlers = {}},
             {.key = "plain", .parent = std::nullopt, .rect = {0, 40, 100, 70}, .handlers = {}}});
  w.state().nodes[0].edit = el::Rc<el::EditField>::make(el::EditField{});
  w.frame(0.016, 0.0);
}

TEST(HandlerClipboard, APasteGoesToTheFocusedElementOnlyWhenItEditsText) {
  const struct Case {
    const char* name;
    std::optional<std::string> focus;
    PasteTarget want;
  } cases[] = {
      {"a focused text field takes it", "field", PasteTarget(std::optional<std::string>("field"))},
      {"a focused element without text has no target", "plain", PasteTarget(std::optional<std::string>())},
      {"without focus the paste has no target", std::nullopt, PasteTarget(std::optional<std::string>())},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install(w);
    w.state().focused_key = c.focus;
    w.runtime().tick = [](el::StateRef, Tx& tx, double) {
      tx.paste = true;
      return false;
    };
    w.frame(0.016, 0.0);
    EXPECT_EQ(w.state().focused_key, c.focus) << c.name;
    EXPECT_EQ(w.state().input.paste_request, c.want) << c.name;
  }
}

// The first turn is the frame callback run while the window idles; the
// second the callback of the next frame.
TEST(HandlerClipboard, AClearDropsAPendingSecretWriteAndLetsAPlainOneStay) {
  const struct Case {
    const char* name;
    bool secret;
    std::optional<std::string> later_write;
    std::optional<std::string> want_write;
    bool want_cleared_report;
  } cases[] = {
      {"a secret write is dropped", true, std::nullopt, std::nullopt, true},
      {"a plain write stays pending", false, std::nullopt, "first", false},
      {"a write after the clear is pending", true, "later", "later", true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install(w);
    std::vector<ClipboardStatusKind> reports;
    std::shared_ptr<ClipboardLease> lease;
    w.runtime().tick = [&](el::StateRef, Tx& tx, double) {
      if (c.secret) {
        lease = tx.set_clipboard_secret("first", std::chrono::seconds(30),
                                        [&] { reports.push_back(lease->status()->kind); });
      } else {
        tx.set_clipboard_text("first");
      }
      return false;
    };
    ASSERT_EQ(poll_idle(w.runtime()), IdleAnswer::Idle) << c.name;
    ASSERT_TRUE(w.state().clipboard.write.has_value()) << c.name;
    w.runtime().tick = [&](el::StateRef, Tx& tx, double) {
      tx.clear_clipboard = true;
      if (c.later_write) tx.set_clipboard_text(*c.later_write);
      return false;
    };
    w.frame(0.016, 0.0);

    const ClipboardRequests& pending = w.state().clipboard;
    EXPECT_TRUE(pending.clear) << c.name;
    EXPECT_EQ(pending.write ? std::optional<std::string>(pending.write->text) : std::nullopt, c.want_write) << c.name;
    EXPECT_EQ(reports, c.want_cleared_report ? std::vector{ClipboardStatusKind::Cleared} : std::vector<ClipboardStatusKind>{})
        << c.name;
  }
}

// A frame callback that changes nothing but writes and reads the clipboard
// needs no frame: its work is the window's at once, for the host's hand-off
// after the idle poll.
TEST(HandlerClipboard, AnIdleFrameCallbacksClipboardWorkIsTheWindowsWithoutAFrame) {
  TestWindow w;
  install(w);
  w.runtime().tick = [](el::StateRef, Tx& tx, double) {
    tx.set_clipboard_text("from the callback");
    tx.read_clipboard([](const el::HandlerStates&, const ClipboardContent&, Tx&) {});
    tx.read_clipboard([](const el::HandlerStates&, const ClipboardContent&, Tx&) {});
    return false;
  };
  w.state().clipboard.read_sequence = 4;
  EXPECT_EQ(poll_idle(w.runtime()), IdleAnswer::Idle);
  const ClipboardRequests& pending = w.state().clipboard;
  ASSERT_TRUE(pending.write.has_value());
  EXPECT_EQ(pending.write->text, "from the callback");
  EXPECT_EQ(pending.reads, (std::vector<std::uint64_t>{5, 6}));
  EXPECT_EQ(pending.waiting.size(), 2u);
}

// A paste finds its target before a blur asked in the same turn drops the
// focus.
TEST(HandlerClipboard, APasteTakesItsTargetBeforeABlurOfTheSameTurn) {
  TestWindow w;
  install(w);
  w.state().focused_key = "field";
  w.runtime().tick = [](el::StateRef, Tx& tx, double) {
    tx.paste = true;
    tx.release_focus = true;
    return false;
  };
  w.frame(0.016, 0.0);
  EXPECT_EQ(w.state().input.paste_request, PasteTarget(std::optional<std::string>("field")));
  EXPECT_EQ(w.state().focused_key, std::nullopt);
}

}  // namespace
}  // namespace kelp::runtime

namespace kelp::runtime {
namespace {

// A handler's size request reaches the window's host with the spring the
// turn allows: none for an instant turn, reduced motion or no animation. A
// turn that asks the component playground for anything is instant, even in a
// window without one, and its size request is taken after that.
TEST(HandlerWindowSize, TheRequestReachesTheHostWithTheSpringItMayUse) {
  using commit::apply::ResizeSpring;
  const struct Case {
    const char* name;
    bool animate, instant, reduced, playground;
    std::optional<SpringSpec> transition;
    std::optional<ResizeSpring> want;
  } cases[] = {
      {"animated: the default spring", true, false, false, false, std::nullopt, ResizeSpring{0.3f, 0.0f}},
      {"animated with the turn's spring", true, false, false, false, SpringSpec{0.5f, 0.2f}, ResizeSpring{0.5f, 0.2f}},
      {"animated in an instant turn", true, true, false, false, std::nullopt, std::nullopt},
      {"animated under reduced motion", true, false, true, false, std::nullopt, std::nullopt},
      {"animated in a turn that asks the playground", true, false, false, true, SpringSpec{0.5f, 0.2f}, std::nullopt},
      {"not animated", false, false, false, false, SpringSpec{0.5f, 0.2f}, std::nullopt},
  };
  for (const Case& c : cases) {
    TestWindow w;
    install(w);
    w.state().reduced_motion = c.reduced;
    w.runtime().tick = [&c](el::StateRef, Tx& tx, double) {
      tx.resize_window(300, 200, false);
      // The later request of the turn replaces the earlier one.
      tx.resize_window(320, 240, c.animate);
      if (c.instant) tx.instant();
      if (c.transition) tx.motion = MotionOverride{.spring = c.transition};
      if (c.playground) {
        tx.playground.push_back(PlaygroundRequest{.kind = PlaygroundRequestKind::Open, .entry = "Buttons"});
      }
      return false;
    };
    w.frame(0.016, 0.0);
    const std::optional<commit::apply::ResizeRequest> taken = take_window_resize(w.runtime());
    ASSERT_TRUE(taken.has_value()) << c.name;
    EXPECT_EQ(taken->width, 320.0f) << c.name;
    EXPECT_EQ(taken->height, 240.0f) << c.name;
    EXPECT_EQ(taken->spring, c.want) << c.name;
    EXPECT_EQ(taken->animate, c.animate) << c.name;
    // Taken once: the slot is empty again.
    EXPECT_FALSE(take_window_resize(w.runtime()).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime
