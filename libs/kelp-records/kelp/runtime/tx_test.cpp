/*
 * Checks how `append` folds one transaction into another, as when the frame's transaction takes in
 * those of its handlers. The merge tests fill small transactions, move them in one after another
 * and read the merged fields. The rule differs by field: lists join in append order, some flags
 * are ORed, optional slots take the later present value, and some values stay behind with the
 * handler. The order of the `append` calls is therefore part of what is tested. One test apart
 * from merging covers the input stamp taken at construction.
 */
#include "kelp/runtime/tx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "kelp/el/states.h"

namespace kelp::runtime {
namespace {

// Two requests from one transaction and one from the next must come out as a, b, c: order holds
// within a transaction as well as between them.
TEST(TxAppend, ListsKeepTheOrderOfTheHandlers) {
  Tx frame;
  Tx first;
  first.reveal("a");
  first.reveal("b");
  Tx second;
  second.reveal("c");
  frame.append(std::move(first));
  frame.append(std::move(second));
  std::vector<std::string> keys;
  for (const RevealRequest& r : frame.reveals) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
}

// Only the first transaction sets the flag, so the second, which leaves it false, must not switch
// it off.
TEST(TxAppend, LandingsQueueInHandlerOrderAndTheUnclippedSwitchOrs) {
  Tx frame;
  Tx first;
  first.landings.push_back({.key_path = "/a", .point = {1, 2}});
  first.unclipped_flights = true;
  Tx second;
  second.landings.push_back({.key_path = "/b", .point = {3, 4}});
  frame.append(std::move(first));
  frame.append(std::move(second));
  ASSERT_EQ(frame.landings.size(), 2u);
  EXPECT_EQ(frame.landings[0].key_path, "/a");
  EXPECT_EQ(frame.landings[1].point, (std::array<float, 2>{3, 4}));
  EXPECT_TRUE(frame.unclipped_flights);
}

// A handler called through the state adapter marks the transaction it is given, and the
// frame's transaction keeps the mark when the handler's is merged into it; a transaction
// no handler was called with carries none.
TEST(TxAppend, AHandlerCallMarksItsTransactionAndTheMarkIsCarried) {
  struct App {
    int presses = 0;
  } app;
  // `erase` wraps a handler written for App into one callable with the type-erased states. The
  // handler ignores its Tx, so the mark checked below must come from the call itself.
  const auto press = el::states::erase<void(Tx&)>([](App& a, Tx&) { ++a.presses; });
  const el::HandlerStates states{el::StateRef::of(app), std::nullopt};
  Tx handler;
  press(states, handler);
  EXPECT_EQ(app.presses, 1);
  EXPECT_TRUE(handler.handlers_ran);
  EXPECT_FALSE(handler.asks_anything()) << "the mark asks nothing of the runtime";
  Tx frame;
  // An empty transaction comes first, to show that merging alone does not set the mark.
  frame.append(Tx{});
  EXPECT_FALSE(frame.handlers_ran);
  frame.append(std::move(handler));
  EXPECT_TRUE(frame.handlers_ran);
}

TEST(TxAppend, FlagsOrAndHandlerOnlySwitchesStay) {
  Tx frame;
  Tx instant;
  instant.instant();
  // `no_hold` concerns only the handler's own transaction, so `append` leaves it behind, while the
  // instant flag crosses over and survives the empty append that follows.
  instant.no_hold = true;
  frame.append(std::move(instant));
  frame.append(Tx{});
  EXPECT_TRUE(frame.instant_flag);
  EXPECT_FALSE(frame.no_hold);
}

// Walks one frame through successive merges, so each expectation builds on the clipboard state
// left by the step before it.
TEST(TxAppend, SlotsTakeTheLaterPresentValue) {
  Tx frame;
  frame.title = "one";
  frame.set_clipboard_text("early");
  Tx later;
  later.title = "two";
  frame.append(std::move(later));
  EXPECT_EQ(frame.title, "two");
  EXPECT_EQ(frame.clipboard->text, "early");
  // A later clear keeps a plain copy (the clear is made before it) and drops a
  // secret write, which must not reach the clipboard after the clear.
  Tx clear;
  clear.clear_clipboard = true;
  frame.append(std::move(clear));
  ASSERT_TRUE(frame.clipboard.has_value());
  EXPECT_EQ(frame.clipboard->text, "early");
  std::shared_ptr<ClipboardLease> lease;
  {
    // The inner scope destroys the handler's transaction, so that afterwards only the frame and
    // the local `lease` can hold the lease. The use count below relies on that.
    Tx secret;
    lease = secret.set_clipboard_secret("key", std::chrono::seconds(30));
    frame.append(std::move(secret));
  }
  EXPECT_EQ(frame.clipboard->lease, lease);
  Tx clear_again;
  clear_again.clear_clipboard = true;
  frame.append(std::move(clear_again));
  EXPECT_FALSE(frame.clipboard.has_value());
  EXPECT_EQ(lease.use_count(), 1) << "the dropped write let its lease go";
  // With a clear and a write in the same transaction the write survives, since the clear is made
  // before it.
  Tx clear_and_set;
  clear_and_set.clear_clipboard = true;
  clear_and_set.set_clipboard_text("late");
  frame.append(std::move(clear_and_set));
  EXPECT_EQ(frame.clipboard->text, "late");
}

// The silent flag belongs to its request: when the loud selection of b replaces the silent one of
// a, the flag must fall back to false instead of being ORed.
TEST(TxAppend, ALaterSelectionRequestReplacesTheHeldOneWithItsSilentFlag) {
  using Range = SelectionRequest::SelectRange;
  Tx frame;
  Tx silent;
  silent.select({Range{.key = "a", .start = 1, .end = 2}}, true);
  frame.append(std::move(silent));
  Tx loud;
  loud.select({Range{.key = "b", .start = 3, .end = 4}});
  frame.append(std::move(loud));
  EXPECT_EQ(std::get<Range>(frame.selection->what).key, "b");
  EXPECT_FALSE(frame.selection_flag);
  // A transaction without a request leaves both alone.
  frame.selection_flag = true;
  frame.append(Tx{});
  EXPECT_EQ(std::get<Range>(frame.selection->what).key, "b");
  EXPECT_TRUE(frame.selection_flag);
}

// An override without a spring is ignored whole, so its Decay does not replace the held Tween. The
// one with a spring then replaces the kind, and Jump is read back.
TEST(TxAppend, MotionOverrideNeedsItsSpring) {
  Tx frame;
  using kelp_motion::MotionSpec;
  frame.motion = MotionOverride{.kind = MotionSpec::Tween, .spring = SpringSpec{0.3f, 0.0f}};
  Tx bare;
  bare.motion = MotionOverride{.kind = MotionSpec::Decay};
  frame.append(std::move(bare));
  EXPECT_EQ(frame.motion->kind, MotionSpec::Tween);
  Tx sprung;
  sprung.motion = MotionOverride{.kind = MotionSpec::Jump, .spring = SpringSpec{0.5f, 0.1f}};
  frame.append(std::move(sprung));
  EXPECT_EQ(frame.motion->kind, MotionSpec::Jump);
}

TEST(TxAppend, TriStateSettings) {
  struct Case {
    // `a` is the receiving side, `b` the one appended, and `merged` what the receiver must hold
    // afterwards.
    std::optional<bool> a, b, merged;
  };
  constexpr std::optional<bool> unset;
  const auto name = [](std::optional<bool> v) { return v ? (*v ? "true" : "false") : "unset"; };
  // The boolean setting: true wins over false, any set value over unset.
  for (const Case c : {Case{true, false, true}, Case{unset, false, false}, Case{false, unset, false},
                       Case{false, true, true}, Case{unset, unset, unset}}) {
    Tx a;
    a.bool_setting = c.a;
    Tx b;
    b.bool_setting = c.b;
    a.append(std::move(b));
    EXPECT_EQ(a.bool_setting, c.merged) << name(c.a) << "+" << name(c.b);
  }
  // The text settings follow another rule than the boolean one: an unset value leaves 1 and false
  // alone, and a later set value replaces them with 3 and true.
  Tx a;
  a.text_rendering = 1;
  a.srgb_text = false;
  Tx none;
  a.append(std::move(none));
  EXPECT_EQ(a.text_rendering, 1);
  EXPECT_EQ(a.srgb_text, false);
  Tx set;
  set.text_rendering = 3;
  set.srgb_text = true;
  a.append(std::move(set));
  EXPECT_EQ(a.text_rendering, 3);
  EXPECT_EQ(a.srgb_text, true);
}

TEST(Tx, CarriesTheInputStampItWasMadeUnder) {
  // The scope must be alive when the transaction is constructed, because the stamp is picked up at
  // that moment and not passed in.
  const StampScope handling(InputStamp{.seconds = 4, .nanos = 2});
  const Tx tx;
  EXPECT_EQ(tx.context, (InputStamp{.seconds = 4, .nanos = 2}));
}

// The three operations come from two transactions and must all be present at the end. The empty
// third one clears none of them, and `close` stays at none.
TEST(TxAppend, WindowOperationsOrAcrossTransactions) {
  Tx frame;
  Tx first;
  first.toggle_fullscreen();
  Tx second;
  second.minimize();
  second.toggle_maximize();
  frame.append(std::move(first));
  frame.append(std::move(second));
  frame.append(Tx{});
  EXPECT_EQ(frame.window_operations,
            (WindowOperations{.minimize = true, .toggle_maximize = true, .toggle_fullscreen = true}));
}

}  // namespace
}  // namespace kelp::runtime
