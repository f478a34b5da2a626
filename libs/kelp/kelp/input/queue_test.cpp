/*
 * Puts keys, text-input events and pastes into a window's event queue and inspects the records
 * that result: their order, kind, flags, stamp and payload. Some input never becomes a record,
 * since Escape during a drag ends the drag instead, and some is changed on the way in, as pasted
 * HTML is. Keys carried by a handler's transaction reach the same queue through effects_apply and
 * meet the same Escape rule. Records are read by position, so each test depends on the order of
 * its own calls.
 */
#include "kelp/el/el.h"
#include "kelp/input/queue.h"

#include <gtest/gtest.h>

#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"
#include "kelp/keys/host_queue.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::input {
namespace {

using runtime::EventKind;
using runtime::InputStamp;
using runtime::StampScope;

el::KeyEvent key(el::Key k) { return el::KeyEvent{.key = std::move(k)}; }

TEST(InputQueue, EventsKeepTheirOrderAndTheStampOfTheirInput) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  {
    // Events queued while this object lives get its stamp, so both events in the block carry 5
    // seconds and 100 nanoseconds. The braces end it before the next stamp begins.
    const StampScope first(InputStamp{.seconds = 5, .nanos = 100});
    queue_event(rt, key(el::TextKey{"a"}), 3);
    push_window_event(rt, key(el::NamedKey::Enter));
  }
  {
    const StampScope second(InputStamp{.seconds = 6, .nanos = 0});
    push_ime_event(rt, ImeEvent{.kind = ImeKind::commit, .text = "é", .range = std::nullopt});
    queue_paste(rt, el::PasteRequest{.text = "pasted", .html = std::nullopt, .mode = el::PasteMode::PlainText});
  }
  push_ime_reset(rt);  // outside any input: no stamp
  const auto& q = rt.events.records();
  ASSERT_EQ(q.size(), 5u);
  // Here platform is compared with sub_kind and caller with flag: the 3 given to queue_event
  // arrives in flag, while push_window_event marks its key with sub_kind 1. A missing stamp has no
  // nanos at all, which sets it apart from a real stamp with zero nanos such as the second one.
  struct Want {
    EventKind kind;
    std::uint8_t platform, caller;
    InputStamp stamp;
  } want[] = {{EventKind::key, 0, 3, {5, 100}},
              {EventKind::key, 1, 0, {5, 100}},
              {EventKind::payload, 0, 0, {6, 0}},
              {EventKind::payload, 0, 0, {6, 0}},
              {EventKind::payload, 0, 0, {0, std::nullopt}}};
  for (std::size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(q[i].event.kind, want[i].kind) << i;
    EXPECT_EQ(q[i].event.sub_kind, want[i].platform) << i;
    EXPECT_EQ(q[i].event.flag, want[i].caller) << i;
    EXPECT_EQ(q[i].stamp, want[i].stamp) << i;
  }
  // A cast to a reference throws if the payload has another type, so a payload of the wrong type
  // fails the test here rather than being misread.
  EXPECT_EQ(dynamic_cast<const KeyPayload&>(*q[0].event.payload).key.key, el::Key(el::TextKey{"a"}));
  EXPECT_EQ(dynamic_cast<const ImePayload&>(*q[2].event.payload).event.text, "é");
  EXPECT_EQ(dynamic_cast<const PastePayload&>(*q[3].event.payload).request.text, "pasted");
  const ImeEvent& reset = dynamic_cast<const ImePayload&>(*q[4].event.payload).event;
  // The reset has no kind of its own; it travels as a preedit with no text.
  EXPECT_EQ(reset.kind, ImeKind::preedit);
  EXPECT_TRUE(reset.text.empty());
  EXPECT_TRUE(rt.input.text_input_changed);
}

TEST(InputQueue, EscapeEndsADragInsteadOfBeingQueued) {
  struct Case {
    el::Key k;
    bool dragging;
    bool queued;
  } cases[] = {{el::NamedKey::Escape, true, false},
               {el::NamedKey::Escape, false, true},
               {el::NamedKey::Enter, true, true}};
  for (const Case& c : cases) {
    testing::TestWindow w;
    el::Handlers h;
    h.on_drag = decltype(h.on_drag)([](const el::HandlerStates&, el::DragRecord&, el::Tx&) {});
    w.install({{.key = "handle", .parent = std::nullopt, .rect = {0, 0, 50, 50}, .handlers = std::move(h)}});
    if (c.dragging) pointer::button(w.state(), 10, 10);
    // Clears what the button press queued, so the check below sees only what the key did.
    w.state().events.take();
    queue_event(w.state(), key(c.k), 0);
    EXPECT_EQ(w.state().events.holds(runtime::EventKind::key), c.queued);
    // The press outlives the call only when a drag was under way and the key was not Escape: Enter
    // leaves the drag running, Escape removes the press, and without a drag there was none.
    EXPECT_EQ(w.state().input.pointer.press.has_value(), c.dragging && c.queued);
  }
}

TEST(InputQueue, AHandlersKeyIsQueuedAsTheHostQueuesKeys) {
  // A key a handler's transaction carries: Escape during a drag ends the drag
  // and is not queued, like the host's own keys.
  struct Case {
    el::Key k;
    bool dragging;
    bool queued;
  } cases[] = {{el::NamedKey::Escape, true, false},
               {el::NamedKey::Escape, false, true},
               {el::TextKey{"q"}, true, true}};
  for (const Case& c : cases) {
    testing::TestWindow w;
    el::Handlers h;
    h.on_drag = decltype(h.on_drag)([](const el::HandlerStates&, el::DragRecord&, el::Tx&) {});
    w.install({{.key = "handle", .parent = std::nullopt, .rect = {0, 0, 50, 50}, .handlers = std::move(h)}});
    if (c.dragging) pointer::button(w.state(), 10, 10);
    w.state().events.take();
    runtime::Tx tx;
    runtime::InputEvent e(runtime::EventKind::key);
    // A non-zero flag, so the last check can show that it survives the move from the transaction
    // to the window's queue.
    e.flag = 2;
    e.payload = std::make_unique<KeyPayload>(key(c.k));
    tx.queue_event(std::move(e));
    w.state().services.input->effects_apply(w.state(), tx);
    // The transaction gives up its events in every case, also when Escape ends the drag and
    // nothing is queued.
    EXPECT_TRUE(tx.events.empty());
    // Stops the test if the expected record is missing, because back() below needs a queue that is
    // not empty.
    ASSERT_EQ(w.state().events.holds(runtime::EventKind::key), c.queued);
    EXPECT_EQ(w.state().input.pointer.press.has_value(), c.dragging && c.queued);
    if (c.queued) {
      EXPECT_EQ(w.state().events.records().back().event.flag, 2);
    }
  }
}

TEST(InputQueue, AnyKeyDismissesTheHelpTooltip) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  // Starts with a tooltip on show. A plain text key that has nothing to do with it must both
  // suppress it and clear the key it was shown for.
  rt.input.help = {.current = true, .suppressed = false, .shown_key = "toolbar/save"};
  queue_event(rt, key(el::TextKey{"x"}), 0);
  EXPECT_TRUE(rt.input.help.suppressed);
  EXPECT_FALSE(rt.input.help.shown_key);
}

TEST(InputQueue, PastedHtmlIsSanitisedAndMalformedMarkupFallsBackToThePlainText) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  // Each paste adds one record and nothing empties the queue in this test, so the index is the
  // number of pastes made before.
  const auto html_of = [&](std::size_t i) { return dynamic_cast<const PastePayload&>(*rt.events.records()[i].event.payload).request.html; };
  queue_paste(rt, el::PasteRequest{.text = "t", .html = "<b onclick=x>t</b>", .mode = el::PasteMode::RichText});
  EXPECT_EQ(html_of(0), "<b>t</b>") << "the built-in sanitiser drops the handler attribute";
  // The title attribute's quote is never closed. As a plain text came along, the whole HTML is
  // dropped, including the paragraph that was well formed.
  queue_paste(rt, el::PasteRequest{.text = "a b", .html = "<p>a</p><b title=\"b", .mode = el::PasteMode::RichText});
  EXPECT_EQ(html_of(1), std::nullopt) << "markup cut short by a fault leaves the paste to the plain text";
  queue_paste(rt, el::PasteRequest{.text = "", .html = "<p>a</p><b title=\"b", .mode = el::PasteMode::RichText});
  EXPECT_EQ(html_of(2), "<p>a</p>") << "without a plain text the part before the fault is all there is";
  // Ignores its input and returns a fixed italic text, so the result shows which sanitiser ran:
  // the built-in one turned this same input into bold text in the first paste.
  rt.input.sanitize_html = [](std::string_view) { return std::string("<i>t</i>"); };
  queue_paste(rt, el::PasteRequest{.text = "t", .html = "<b onclick=x>t</b>", .mode = el::PasteMode::RichText});
  EXPECT_EQ(html_of(3), "<i>t</i>") << "a window's own sanitiser takes precedence";
}

}  // namespace
}  // namespace kelp::input
