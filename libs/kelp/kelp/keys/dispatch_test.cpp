/*
 * Sends keys through `focus::dispatch_key` and checks which handlers hear them, in what order, and
 * where the focus ends up. The handlers of the test tree write into the app state's `calls`, and
 * most of them decline, so that a key travels on to the next stage. The later tests add an open
 * composition, the physical key carried by the transaction, and a modal dialog.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using el::NamedKey;
using testing::App;
using testing::KeyTree;

// The window's key handler takes Command('k') only.
bool window_hook(el::StateRef state, const el::KeyEvent& event, el::Tx&) {
  // Recorded before the answer is given, so `calls` shows the keys the hook declined as well.
  state.as<App>().calls.push_back("window " + el::debug_form(event.key));
  return event.key == el::Key{el::CommandKey{U'k'}};
}

// `focus` and `focus_after` are key paths. `log` holds the interaction log, which is apart from
// `calls`: a press of the default button writes "default app/ok" there, while Space on a button
// writes nothing.
struct StageCase {
  const char* name;
  std::optional<std::string> focus;
  el::KeyEvent event;
  bool repeat = false;
  bool handled;
  std::vector<std::string> calls;  // handlers reached, in order
  std::vector<std::string> log;
  std::optional<std::string> focus_after;
};

// app (on_key "app", declines)
//   ok      default button
//   btn     on_key "btn" (declines), on_press
//   field   bound text field whose key hook declines
//   other   plain button
KeyTree stage_tree() {
  KeyTree t;
  const std::uint32_t app = t.add(std::nullopt, "app", testing::key_handler("app", false));
  // The container must not be a tab stop itself: Tab without a focus is expected to land on
  // "app/ok".
  t.state().nodes[app].interaction.make_mut().focusable = 0;
  t.add(app, "ok", [](commit::FlatNode& n) {
    testing::pressable("ok")(n);
    n.interaction.make_mut().default_action = 1;
  });
  t.add(app, "btn", [](commit::FlatNode& n) {
    testing::pressable("btn")(n);
    testing::key_handler("btn", false)(n);
  });
  t.add(app, "field", [](commit::FlatNode& n) {
    el::EditField f;
    // The edit state lives in the app state, so a test can prepare it through `app_of` before
    // sending a key.
    f.field_callbacks.binding = el::states::erase<el::EditState&()>([](App& a) -> el::EditState& { return a.field; });
    f.field_callbacks.key_filter = el::states::erase<bool(const el::KeyEvent&, el::Tx&)>(
        [](App& a, const el::KeyEvent& k, el::Tx&) {
          // Declining hands the key on to the field, which may still take it: for "a" the hook is
          // the only call, yet the key counts as handled.
          a.calls.push_back("hook " + el::debug_form(k.key));
          return false;
        });
    n.edit = el::Rc<el::EditField>::make(std::move(f));
    n.role = "textbox";
  });
  t.add(app, "other", testing::pressable("other"));
  t.state().key_hook = &window_hook;
  return t;
}

// Enter on "app/btn" shows the order: btn and app decline, then the default button is pressed and
// the window handler never hears of it. With Shift the default button is passed over, so the key
// gets as far as the window handler, which declines, and the result is unhandled.
TEST(KeyDispatch, StagesRunInOrderAndTheFirstThatTakesTheKeyEndsIt) {
  const std::vector<StageCase> cases = {
      {"a modifier key reaches no stage", "app/btn",
       {.key = el::ModifierChange{el::ModifierKey::ShiftLeft, true}}, false, false, {}, {}, "app/btn"},
      {"Enter bubbles through on_key, then presses the default button", "app/btn",
       testing::key(NamedKey::Enter), false, true, {"btn Enter", "app Enter", "press ok"}, {"default app/ok"},
       "app/btn"},
      {"a held Enter finds the default button without pressing it", "app/btn",
       testing::key(NamedKey::Enter), true, true, {"btn Enter", "app Enter"}, {}, "app/btn"},
      {"Shift+Enter never presses the default button", "app/btn",
       testing::key(NamedKey::Enter, true), false, false,
       {"btn Enter", "app Enter", "window Enter"}, {}, "app/btn"},
      {"Space presses the focused button", "app/btn", testing::text(" "), false, true,
       {"btn Text(\" \")", "app Text(\" \")", "press btn"}, {}, "app/btn"},
      {"Tab moves to the next stop", "app/btn", testing::key(NamedKey::Tab), false, true,
       {"btn Tab", "app Tab"}, {}, "app/field"},
      {"the window handler takes a chord with a focused element and logs it", "app/btn",
       {.key = el::CommandKey{U'k'}, .cmd = true, .ctrl = true}, false, true,
       {"btn Command('k')", "app Command('k')", "window Command('k')"}, {"key Command('k')"}, "app/btn"},
      {"Ctrl+Tab moves no focus and falls through to the window handler", "app/btn",
       {.key = NamedKey::Tab, .ctrl = true}, false, false, {"btn Tab", "app Tab", "window Tab"}, {}, "app/btn"},
      {"without focus the window handler comes before navigation", std::nullopt, testing::key(NamedKey::Tab), false,
       true, {"window Tab"}, {}, "app/ok"},
      {"a text field skips the on_key chain; its hook sees the key before the field takes it", "app/field",
       testing::text("a"), false, true, {"hook Text(\"a\")"}, {}, "app/field"},
      {"Enter in a text field goes to its hook and the field, not the default button", "app/field",
       testing::key(NamedKey::Enter), false, true, {"hook Enter"}, {}, "app/field"},
  };
  for (const StageCase& c : cases) {
    // Each case gets a fresh tree, since a dispatch changes the focus, the calls and the log.
    KeyTree t = stage_tree();
    t.state().focused_key = c.focus;
    el::Tx tx;
    EXPECT_EQ(focus::dispatch_key(t.state(), c.event, c.repeat, tx), c.handled) << c.name;
    EXPECT_EQ(t.calls(), c.calls) << c.name;
    EXPECT_EQ(t.state().interaction_log.lines(), c.log) << c.name;
    EXPECT_EQ(t.state().focused_key, c.focus_after) << c.name;
  }
}

// Down and Shift+Tab make the focus visible; Ctrl+Tab, typed text and a bare modifier leave it as
// it was.
TEST(KeyDispatch, BookkeepingSetsControlNameRepeatAndVisibleFocus) {
  struct Case {
    el::KeyEvent event;
    bool visible_after;
  };
  const std::vector<Case> cases = {
      {testing::key(NamedKey::Down), true},      {testing::key(NamedKey::Tab, true), true},
      {{.key = NamedKey::Tab, .ctrl = true}, false}, {testing::text("x"), false},
      {{.key = el::ModifierChange{el::ModifierKey::AltLeft, true}}, false},
  };
  for (const Case& c : cases) {
    KeyTree t = stage_tree();
    t.state().focused_key = "app/other";
    el::Tx tx;
    focus::dispatch_key(t.state(), c.event, true, tx);
    EXPECT_EQ(t.state().key_state.focus.focus_visible, c.visible_after) << el::debug_form(c.event.key);
    // The name is set for every key, even the modifier that reaches no stage. It belongs to the
    // element focused when the key arrived, also for Shift+Tab, which navigates.
    EXPECT_EQ(tx.control_name, std::optional<std::string>("other")) << el::debug_form(c.event.key);
  }
}

// With a composition open, Enter and Escape belong to it. Not even the field's own hook is called,
// whereas without a composition Enter is recorded as "hook Enter".
TEST(KeyDispatch, ComposingFieldTakesEnterAndEscapeAndNothingElseRuns) {
  for (const NamedKey k : {NamedKey::Enter, NamedKey::Escape}) {
    KeyTree t = stage_tree();
    testing::app_of(t.state()).field.composition = el::Composition{.text = "ka", .cursor = std::nullopt};
    t.state().focused_key = "app/field";
    el::Tx tx;
    EXPECT_TRUE(focus::dispatch_key(t.state(), testing::key(k), false, tx));
    EXPECT_TRUE(t.calls().empty());
  }
}

// One Enter passes two stages. The focused button's on_key sees code 38 and declines, then the
// default button is pressed with no code set, which gives {38, none}.
TEST(KeyDispatch, OnKeySeesThePhysicalKeyAndTheDefaultButtonDoesNot) {
  KeyTree t = stage_tree();
  std::vector<std::optional<std::uint8_t>> seen;
  const auto record = [&seen](commit::FlatNode& n, bool on_key) {
    if (on_key) {
      n.interaction.make_mut().on_key = el::states::erase<bool(const el::KeyEvent&, el::Tx&)>(
          [&seen](App&, const el::KeyEvent&, el::Tx& tx) {
            seen.push_back(tx.physical_key);
            // Must decline, or the key would end here and the default button would never be
            // pressed.
            return false;
          });
    } else {
      n.handlers.make_mut().on_press =
          el::states::erase<void(el::Tx&)>([&seen](App&, el::Tx& tx) { seen.push_back(tx.physical_key); });
    }
  };
  // Positions follow the order of adding in `stage_tree`: 0 is app, 1 is ok, 2 is btn.
  record(t.state().nodes[2], true);
  record(t.state().nodes[1], false);
  t.state().focused_key = "app/btn";
  el::Tx tx;
  tx.physical_key = 38;
  EXPECT_TRUE(focus::dispatch_key(t.state(), testing::key(NamedKey::Enter), false, tx));
  EXPECT_EQ(seen, (std::vector<std::optional<std::uint8_t>>{38, std::nullopt}));
}

// The window's key handler notes the physical key it is shown and declines.
bool window_hook_noting_the_code(el::StateRef state, const el::KeyEvent&, el::Tx& tx) {
  // Writes "none" when no code is set, so a missing code shows up in the comparison.
  state.as<App>().calls.push_back("window " + (tx.physical_key ? std::to_string(*tx.physical_key) : "none"));
  return false;
}

TEST(KeyDispatch, TheWindowHandlerSeesThePhysicalKeyAfterTheFieldStagesAndBuiltInsLeaveNone) {
  // No handler in the tree takes Command('q'), so the chord runs through all the stages and comes
  // back unhandled, whether a button or a text field has the focus.
  const el::KeyEvent chord{.key = el::CommandKey{U'q'}, .cmd = true, .ctrl = true};
  for (const char* focus : {"app/btn", "app/field"}) {
    KeyTree t = stage_tree();
    t.state().key_hook = &window_hook_noting_the_code;
    t.state().focused_key = focus;
    el::Tx tx;
    tx.physical_key = 38;
    EXPECT_FALSE(focus::dispatch_key(t.state(), chord, false, tx)) << focus;
    const std::vector<std::string> calls = t.calls();
    ASSERT_FALSE(calls.empty()) << focus;
    // Being the last call also proves the order: the on_key chain or the field's hook was asked
    // before the window handler.
    EXPECT_EQ(calls.back(), "window 38") << focus;
    EXPECT_EQ(tx.physical_key, std::nullopt) << focus;  // the selection commands and later stages ran under none
  }
}

// The open dialog takes both keys, whatever comes of them. Escape calls on_dismiss and clears the
// focus, but a repeat does neither. Tab finds "dialog/inner" as the only stop and stays on it;
// with no stop inside it is still reported as handled and the focus stays empty.
TEST(KeyDispatch, AnOpenModalTakesEscapeOnceAndKeepsTabInside) {
  struct Case {
    const char* name;
    el::KeyEvent event;
    bool repeat;
    bool inner_button;  // the dialog holds a focusable button
    bool handled;
    std::vector<std::string> calls;
    std::optional<std::string> focus_after;
  };
  const std::vector<Case> cases = {
      {"Escape dismisses and clears the focus", testing::key(NamedKey::Escape), false, true, true, {"dismiss"},
       std::nullopt},
      {"a held Escape is taken without dismissing again", testing::key(NamedKey::Escape), true, true, true, {},
       "dialog/inner"},
      {"Tab stays inside the dialog", testing::key(NamedKey::Tab), false, true, true, {}, "dialog/inner"},
      {"with no stop inside, Tab is still taken", testing::key(NamedKey::Tab), false, false, true, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    KeyTree t;
    // A stop that Tab could reach if the modal did not hold it back.
    t.add(std::nullopt, "outside", testing::focusable);
    const std::uint32_t dialog = t.add(std::nullopt, "dialog", [](commit::FlatNode& n) {
      n.handlers.make_mut().on_dismiss = el::DismissHandler{
          .fn = el::states::erase<void(el::Tx&)>([](App& a, el::Tx&) { a.calls.push_back("dismiss"); })};
    });
    if (c.inner_button) t.add(dialog, "inner", testing::focusable);
    t.place_all();
    // Must follow `place_all`, because a dialog counts as a modal only once it is placed in the
    // scene. The dispatch then works with the modal found here.
    focus::refresh_modal_mask(t.state());
    if (c.inner_button) t.state().focused_key = "dialog/inner";
    el::Tx tx;
    EXPECT_EQ(focus::dispatch_key(t.state(), c.event, c.repeat, tx), c.handled) << c.name;
    EXPECT_EQ(t.calls(), c.calls) << c.name;
    EXPECT_EQ(t.state().focused_key, c.focus_after) << c.name;
  }
}

}  // namespace
}  // namespace kelp::keys
