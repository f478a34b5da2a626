/*
 * Checks which press records of a text field outlive a focus move or a typed key. Both tests write
 * the records straight into the pointer state, call one focus function and read the records back.
 * A fresh key tree for each case keeps the cases independent.
 */
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using window_state::EditPhase;

TEST(PressTracker, AFocusMoveForgetsThePressesOfOtherElements) {
  struct Case {
    const char* name;
    std::optional<std::string> focus;
    bool last_press_kept;
    // Stands for two checks: the press target is still set, and the queued drag step has not
    // turned into an ended one.
    bool target_kept;  // and its drag steps go on
  };
  const std::vector<Case> cases{
      {"focus on the pressed field keeps everything", "field", true, true},
      {"focus elsewhere forgets the press and ends the drag", "button", false, false},
      {"no focus forgets the press and ends the drag", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::KeyTree t;
    t.add(std::nullopt, "field");
    t.add(std::nullopt, "button", testing::focusable);
    window_state::PointerState& ptr = t.state().input.pointer;
    ptr.presses.last = window_state::PressMemory{.key = "field", .count = 1};
    ptr.presses.target = "field";
    // One step of each phase is queued, because a focus loss may change only the drag; the press
    // step has to keep its phase in every case.
    ptr.presses.pending = {{.key = "field", .phase = EditPhase::press}, {.key = "field", .phase = EditPhase::drag}};
    focus::set_focus(t.state(), c.focus, false);
    EXPECT_EQ(ptr.presses.last.has_value(), c.last_press_kept);
    EXPECT_EQ(ptr.presses.target.has_value(), c.target_kept);
    EXPECT_EQ(ptr.presses.pending.size(), 2u);  // steps stay queued; the consumer skips ended ones
    EXPECT_EQ(ptr.presses.pending[0].phase, EditPhase::press);
    EXPECT_EQ(ptr.presses.pending[1].phase, c.target_kept ? EditPhase::drag : EditPhase::ended);
  }
}

TEST(PressTracker, AKeyInAFieldEndsItsClickSequence) {
  for (const bool in_field : {true, false}) {
    testing::KeyTree t;
    t.add(std::nullopt, "field", [](commit::FlatNode& n) { n.edit = el::Rc<el::EditField>::make(el::EditField{}); });
    t.add(std::nullopt, "button", testing::focusable);
    // The focus is written directly and no focus move runs, so a lost press record can only come
    // from the key dispatch below. With the button focused, the same key must leave the field's
    // record alone.
    t.state().focused_key = in_field ? "field" : "button";
    t.state().input.pointer.presses.last = window_state::PressMemory{.key = "field", .count = 2};
    el::Tx tx;
    focus::dispatch_key(t.state(), testing::text("a"), false, tx);
    EXPECT_EQ(t.state().input.pointer.presses.last.has_value(), !in_field) << in_field;
  }
}

}  // namespace
}  // namespace kelp::keys
