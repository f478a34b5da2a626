// Handler builders, the copy-on-write table and the reuse comparison.
#include "kelp/el/el.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelp::el {
namespace {

// The state the typed handlers receive by reference, so a test can read their effects back from
// the counter and the log.
struct HandlerApp {
  int presses = 0;
  std::vector<std::string> log;
};

// `app` comes before `states` because members are initialised in declaration order and `states` is
// built from `app`.
struct Call {
  HandlerApp app;
  HandlerStates states{StateRef::of(app), std::nullopt};
  Tx tx;
};

// The model of a view: a value built by chained calls, handlers written
// against the application's state.
El counter_button() {
  // The lambdas name the application's own type, while the table stores callables that take the
  // erased states; the builders bridge the two.
  return El::group()
      .on_press([](HandlerApp& app, Tx& tx) {
        ++app.presses;
        tx.request_commit();
      })
      .on_hover_change([](HandlerApp& app, bool hovered, Tx&) { app.log.push_back(hovered ? "in" : "out"); });
}

TEST(Handlers, ExampleViewRunsWithTheAppState) {
  const El button = counter_button();
  // No role is set by hand: installing the press handler turned the group into a button.
  EXPECT_EQ(button.role(), "button");
  Call call;
  button.handlers().on_press(call.states, call.tx);
  button.handlers().on_hover_change(call.states, true, call.tx);
  EXPECT_EQ(call.app.presses, 1);
  EXPECT_TRUE(call.tx.commit);
  EXPECT_EQ(call.app.log, std::vector<std::string>{"in"});
}

TEST(Handlers, RoleRule) {
  auto noop = [](HandlerApp&, Tx&) {};
  struct Case {
    std::string role;
    std::string after_press;
  };
  // Only the exact role "group" is promoted: "groups" rules out a prefix match, and an empty role
  // is left empty rather than filled in.
  for (const Case& c : {Case{"group", "button"}, Case{"text", "text"}, Case{"groups", "groups"}, Case{"", ""}}) {
    EXPECT_EQ(El(c.role).on_press(noop).role(), c.after_press) << c.role;
  }
  // Other interactions leave the role alone, even a double press; a plain press alone makes a
  // group a button.
  EXPECT_EQ(El::group().on_double_press(noop).role(), "group");
  EXPECT_EQ(El::group().on_hover_change([](HandlerApp&, bool, Tx&) {}).role(), "group");
  EXPECT_EQ(El::group().on_drag([](HandlerApp&, DragRecord&, Tx&) {}).role(), "group");
  EXPECT_EQ(El::group().on_dismiss(DismissFlag::OutsidePress, noop).role(), "group");
}

TEST(Handlers, EmptyTableDefaults) {
  const El plain = El::group();
  // An element without handlers holds no record, yet `handlers()` still returns a readable table,
  // so readers need no null check.
  EXPECT_FALSE(plain.handlers_record());
  const Handlers& h = plain.handlers();
  EXPECT_FALSE(h.on_press);
  EXPECT_FALSE(h.on_dismiss);
  EXPECT_EQ(h.hover_delays, (std::array<float, 2>{0, 0}));
  // The stored option is none here; 8 comes from the fallback in the accessor.
  EXPECT_EQ(h.drag_out_threshold_or_default(), 8.0f);
}

TEST(Handlers, SecondInstallReleasesTheFirst) {
  auto token = std::make_shared<int>(0);
  El el = El::group().on_press([token](HandlerApp&, Tx&) {});
  // One reference is the local `token`, the other the capture inside the installed callable; a
  // stray copy left by the builder would raise the count.
  EXPECT_EQ(token.use_count(), 2);
  el = std::move(el).on_press([](HandlerApp& app, Tx&) { app.presses += 10; });
  // Back to the local reference alone: the replaced callable was destroyed together with its
  // capture, not chained or kept beside the new one.
  EXPECT_EQ(token.use_count(), 1);
  Call call;
  el.handlers().on_press(call.states, call.tx);
  EXPECT_EQ(call.app.presses, 10);
}

TEST(Handlers, CopyOnWrite) {
  El first = El::group().on_press([](HandlerApp&, Tx&) {});
  const Handlers* original = first.handlers_record().get();
  El second = first;  // shares the table
  // Copying an element adds a reference to its table; nothing in the table is duplicated until one
  // holder writes.
  EXPECT_EQ(first.handlers_record().use_count(), 2u);
  // The table has two holders at this point, so the write goes to a fresh copy and `first` keeps
  // its record at the old address.
  second = std::move(second).on_double_press([](HandlerApp&, Tx&) {});
  EXPECT_FALSE(first.handlers().on_double_press);
  EXPECT_EQ(first.handlers_record().get(), original);
  EXPECT_TRUE(second.handlers().on_press.same(first.handlers().on_press));  // callables shared, not copied
  // One callable, held by the press slots of two separate tables.
  EXPECT_EQ(first.handlers().on_press.use_count(), 2u);

  const Handlers* own = second.handlers_record().get();
  second = std::move(second).on_hover_change([](HandlerApp&, bool, Tx&) {});
  EXPECT_EQ(second.handlers_record().get(), own);  // sole holder: changed in place
}

TEST(Handlers, CopiesBoxedGroups) {
  El a = El::group();
  a.handlers_mut().gestures.get_or_create().extra_buttons = 2;
  El b = a;
  // Writing through `b` clones the shared table, and the copy of `Boxed` clones the group into its
  // own allocation; were the group shared, `a` would read 4 as well.
  b.handlers_mut().gestures.get_or_create().extra_buttons = 4;
  EXPECT_EQ(a.handlers().gestures.get()->extra_buttons, 2);
  EXPECT_EQ(b.handlers().gestures.get()->extra_buttons, 4);
}

TEST(Handlers, Same) {
  // Each call creates a new callable from the same code, so two builds differ by identity although
  // their handlers behave alike.
  auto build = [] { return El::group().on_press([](HandlerApp&, Tx&) {}); };
  const El run1 = build(), run2 = build();
  EXPECT_FALSE(Handlers::same(run1.handlers_record().get(), run2.handlers_record().get()));
  const El shared = run1;
  EXPECT_TRUE(Handlers::same(run1.handlers_record().get(), shared.handlers_record().get()));
  EXPECT_TRUE(Handlers::same(nullptr, nullptr));

  // Field-by-field comparison of two distinct records.
  Handlers base;
  // The copies made from `base` share this one callable, so the press slot compares equal unless a
  // case replaces it.
  base.on_press = run1.handlers().on_press;
  struct Case {
    const char* name;
    void (*change)(Handlers&);
    bool same;
  };
  // `img_a` and `img_b` hold equal bytes at different addresses, while `img_c` differs in its last
  // byte: the comparison has to look at content, not at pointers.
  static const std::uint8_t img_a[] = {1, 2, 3}, img_b[] = {1, 2, 3}, img_c[] = {1, 2, 4};
  const std::vector<Case> cases = {
      {"copy", [](Handlers&) {}, true},
      {"new press callable", [](Handlers& h) { h.on_press = TxHandler([](HS, Tx&) {}); }, false},
      {"hover delay", [](Handlers& h) { h.hover_delays[1] = 0.5f; }, false},
      {"cursor kind", [](Handlers& h) { h.cursor = Cursor{CursorKind::Pointer}; }, false},
      {"threshold", [](Handlers& h) { h.drag_out_threshold = 8.0f; }, false},
      {"empty gestures", [](Handlers& h) { h.gestures.get_or_create(); }, false},
  };
  // Each case changes a fresh copy, so a single difference decides the result. An explicit
  // threshold of 8 differs from none although both act as 8, and a gesture group holding only
  // defaults differs from an absent one.
  for (const auto& c : cases) {
    Handlers changed = base;
    c.change(changed);
    EXPECT_EQ(Handlers::same(&base, &changed), c.same) << c.name;
  }

  Handlers nan_a = base, nan_b = base;
  // NaN is unequal to itself, so tables holding one do not match even with identical bits; the
  // cost is a subtree built again, not a stale one reused.
  nan_a.hover_delays[0] = nan_b.hover_delays[0] = std::nanf("");
  EXPECT_FALSE(Handlers::same(&nan_a, &nan_b));

  Handlers img1 = base, img2 = base, img3 = base;
  img1.cursor = Cursor{CursorKind::Image, img_a, {1, 1}};
  img2.cursor = Cursor{CursorKind::Image, img_b, {1, 1}};  // equal content elsewhere
  img3.cursor = Cursor{CursorKind::Image, img_c, {1, 1}};
  EXPECT_TRUE(Handlers::same(&img1, &img2));
  EXPECT_FALSE(Handlers::same(&img1, &img3));

  // A dismissable layer is never the same as another record, even an equal copy.
  const El layer = El::group().on_dismiss(DismissFlag::Off, [](HandlerApp&, Tx&) {});
  const Handlers copy = layer.handlers();
  EXPECT_FALSE(Handlers::same(layer.handlers_record().get(), &copy));
  // The same record does match itself, so identity of the record settles the answer before the
  // dismiss handler can rule it out.
  EXPECT_TRUE(Handlers::same(layer.handlers_record().get(), layer.handlers_record().get()));
}

TEST(Handlers, DragScratchAndArguments) {
  // `scratch` lives in the record the caller passes each time, which lets a handler without
  // captures remember a value from the start of the drag.
  const El handle = El::group().on_drag([](HandlerApp& app, DragRecord& drag, Tx&) {
    if (drag.phase == DragPhase::start) drag.scratch = 200;
    app.presses = static_cast<int>(drag.scratch + drag.dx);
  });
  Call call;
  DragRecord drag;
  // A new record begins in the start phase, so this call stores 200; the move below then gives 200
  // + 15 = 215.
  handle.handlers().on_drag(call.states, drag, call.tx);
  drag.phase = DragPhase::move;
  drag.dx = 15;
  handle.handlers().on_drag(call.states, drag, call.tx);
  EXPECT_EQ(call.app.presses, 215);
}

}  // namespace
}  // namespace kelp::el

namespace kelp::el {
namespace {

// Owns the table outside the handler, so that the handler can drop it through a reference while it
// runs.
struct Holder {
  Rc<Handlers> table;
};

TEST(Handlers, HandlerMayReplaceItsOwnSlotWhileRunning) {
  // The call holds its own reference: replacing the slot from inside the
  // handler must not free the running callable or what it captured.
  Holder holder;
  auto captured = std::make_shared<std::string>("still here");
  // `make_mut` on the empty holder creates the table. The closure takes `holder` by reference, so
  // table and callable do not keep each other alive.
  holder.table.make_mut().on_press = TxHandler([&holder, captured](HS, Tx& tx) {
    holder.table = Rc<Handlers>();  // releases the table and its slot
    tx.request_commit();
    // Reads through the closure's own pointer, which is valid only while the running callable is
    // still alive.
    EXPECT_EQ(*captured, "still here");
  });
  Tx tx;
  HandlerApp app;
  holder.table->on_press(HandlerStates{StateRef::of(app), std::nullopt}, tx);
  EXPECT_TRUE(tx.commit);
  EXPECT_FALSE(holder.table);
  EXPECT_EQ(captured.use_count(), 1);  // released once the call ended
}

TEST(Handlers, CallOnceReleasesCapturesWhenLast) {
  auto token = std::make_shared<int>(5);
  TxHandler fn([token](HS, Tx& tx) { tx.commit = *token == 5; });
  // Leaves the closure's copy as the last owner of the number that the handler reads.
  token.reset();
  HandlerApp app;
  Tx tx;
  // Called on an rvalue because the call uses the callable up: `fn` is empty afterwards.
  std::move(fn).call_once(HandlerStates{StateRef::of(app), std::nullopt}, tx);
  EXPECT_TRUE(tx.commit);
  EXPECT_FALSE(fn);
}

}  // namespace
}  // namespace kelp::el
