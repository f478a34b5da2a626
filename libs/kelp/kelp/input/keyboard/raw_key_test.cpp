#include "kelp/input/keyboard/raw_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/keys/key_entry.h"
#include "kelp/input/keyboard/repeat_guard.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::input {
namespace {

using keys::testing::App;
using keys::testing::KeyTree;

std::string word_name(const KeyInput& word) {
  if (const auto* k = std::get_if<KeyWord>(&word)) {
    const std::string code = k->code ? std::to_string(*k->code) : "none";
    return std::string(k->pressed ? "press " : "release ") + code + (k->repeat ? " repeat" : "");
  }
  return std::holds_alternative<ModifiersWord>(word) ? "modifiers" : "reset";
}

// What the handler does with a word it hears.
struct Answer {
  bool handled = false;
  bool live_only = false;  // marks its transaction as needing no commit
};

// Gives the element a raw-key handler through the element builder: it logs
// the word and the repeat flag its transaction carries, asks for a title so
// the merge can be seen, and answers as told.
void raw_handler(commit::FlatNode& n, Answer answer, std::string name = "raw") {
  const el::El built = el::El::group().interaction_flag(true).on_raw_key(
      [answer, name](App& a, const KeyInput& word, el::Tx& tx) {
        a.calls.push_back(name + " " + word_name(word) + (tx.repeat ? " (tx repeat)" : ""));
        tx.title = name;
        tx.live_only = answer.live_only;
        return answer.handled;
      });
  n.interaction.make_mut() = *built.control();
}

// A window with a focused button "b" that has a raw-key handler and an
// `on_key` handler that declines, so a key that passes the raw handler shows.
struct RawTree {
  explicit RawTree(Answer answer) {
    b = t.add(std::nullopt, "b", keys::testing::key_handler("on_key", false));
    raw_handler(t.state().nodes[b], answer);
    t.state().nodes[b].interaction.make_mut().on_key = el::states::erase<bool(const el::KeyEvent&, el::Tx&)>(
        [](App& a, const el::KeyEvent& k, el::Tx&) {
          a.calls.push_back("on_key " + el::debug_form(k.key));
          return false;
        });
    t.add(std::nullopt, "other", keys::testing::focusable);
    t.place_all();
    t.state().focused_key = "b";
  }
  KeyTree t;
  std::uint32_t b = 0;
};

KeyWord press(std::uint8_t code, bool repeat = false) {
  return KeyWord{.modifiers = {}, .pressed = true, .repeat = repeat, .code = code};
}

TEST(RawKeyHandler, HearsEveryWordBeforeTheLogicalKey) {
  constexpr std::uint8_t kA = 20;
  struct Case {
    const char* name;
    KeyInput word;
    bool with_key;
    bool handled;
    std::vector<std::string> calls;
    bool result;
  } cases[] = {
      {"a taken press stops there", press(kA), true, true, {"raw press 20"}, true},
      {"a declined press goes on to the focus dispatch", press(kA), true, false, {"raw press 20", "on_key Text(\"a\")"}, false},
      {"a repeat reaches the handler's transaction", press(kA, true), true, false,
       {"raw press 20 repeat (tx repeat)", "on_key Text(\"a\")"}, false},
      {"a release without key", KeyWord{.modifiers = {}, .pressed = false, .repeat = false, .code = kA}, false, true,
       {"raw release 20"}, true},
      {"a modifier snapshot", ModifiersWord{.modifiers = {.shift = true}}, false, false, {"raw modifiers"}, false},
      {"a reset", ResetWord{}, false, true, {"raw reset"}, true},
  };
  for (const Case& c : cases) {
    RawTree w(Answer{.handled = c.handled});
    std::optional<keys::LogicalKey> key;
    if (c.with_key) key = keys::LogicalKey{.key = keys::testing::text("a")};
    runtime::Tx tx;
    EXPECT_EQ(keys::key_dispatch(w.t.state(), c.word, std::move(key), tx), c.result) << c.name;
    EXPECT_EQ(w.t.calls(), c.calls) << c.name;
    // Taken or not, what the handler asked is merged into the caller's transaction.
    EXPECT_EQ(tx.title, std::optional<std::string>("raw")) << c.name;
  }
}

TEST(RawKeyHandler, AModifierSnapshotOnACleanTreeReachesTheHandlerAtOnce) {
  for (const bool waiting : {false, true}) {
    RawTree w(Answer{.handled = true});
    window_state::WindowState& rt = w.t.state();
    rt.needs_commit = false;
    if (waiting) rt.events.push(runtime::InputEvent(runtime::EventKind::blur));
    const bool handled = keys::key_now(rt, ModifiersWord{.modifiers = {.shift = true}});
    // At once: the handler hears the snapshot and its request reaches the
    // runtime; behind a waiting event the snapshot is queued unheard.
    EXPECT_EQ(handled, !waiting) << waiting;
    EXPECT_EQ(w.t.calls(), waiting ? std::vector<std::string>{} : std::vector<std::string>{"raw modifiers"}) << waiting;
    EXPECT_EQ(rt.title.has_value(), !waiting) << waiting;
    EXPECT_EQ(rt.events.holds(runtime::EventKind::key_press), waiting) << waiting;
  }
}

TEST(RawKeyHandler, TheLiveOnlyMarkFollowsTheHandlerOnlyWhenItTakesTheKey) {
  struct Case {
    const char* name;
    Answer answer;
    std::optional<bool> outcome_before;
    bool want_handled;
    std::optional<bool> want_outcome;
  } cases[] = {
      {"taken, live only", {.handled = true, .live_only = true}, std::nullopt, true, true},
      {"taken, needs a commit", {.handled = true, .live_only = false}, std::nullopt, true, false},
      {"taken, but the caller already cleared it", {.handled = true, .live_only = true}, false, true, false},
      {"declined: the outcome is left alone", {.handled = false, .live_only = true}, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    RawTree w(c.answer);
    runtime::Tx tx;
    std::optional<bool> outcome = c.outcome_before;
    EXPECT_EQ(raw_key_handler(w.t.state(), press(20), tx, outcome), c.want_handled) << c.name;
    EXPECT_EQ(outcome, c.want_outcome) << c.name;

    // Through the whole dispatch the caller's transaction carries the mark
    // only for a key the handler took while marking it live only.
    RawTree again(c.answer);
    runtime::Tx outer;
    keys::key_dispatch(again.t.state(), press(20), keys::LogicalKey{.key = keys::testing::text("a")}, outer);
    EXPECT_EQ(outer.live_only, c.answer.handled && c.answer.live_only) << c.name;
  }
}

TEST(RawKeyHandler, NothingRunsWithoutAFocusedLiveNodeWithAHandler) {
  struct Case {
    const char* name;
    std::optional<std::string> focus;
    bool hide;
    bool strip_handler;
  } cases[] = {
      {"nothing focused", std::nullopt, false, false},
      {"the focused key names no node", "gone", false, false},
      {"the focused node is hidden", "b", true, false},
      {"the focused node has no raw-key handler", "b", false, true},
  };
  for (const Case& c : cases) {
    RawTree w(Answer{.handled = true});
    w.t.state().focused_key = c.focus;
    w.t.state().nodes[w.b].hidden = c.hide;
    if (c.strip_handler) w.t.state().nodes[w.b].interaction.make_mut().on_raw_key = {};
    runtime::Tx tx;
    std::optional<bool> outcome;
    EXPECT_FALSE(raw_key_handler(w.t.state(), press(20), tx, outcome)) << c.name;
    EXPECT_EQ(outcome, std::nullopt) << c.name;
    EXPECT_FALSE(tx.title) << c.name;
    EXPECT_TRUE(w.t.calls().empty()) << c.name;
  }
}

TEST(RawKeyHandler, TheElementThatLosesFocusHearsTheResetWordOnce) {
  RawTree w(Answer{.handled = true});
  window_state::WindowState& rt = w.t.state();
  rt.key_state.focus.ime_reset = false;

  // Focusing the element that already has focus tells it nothing.
  EXPECT_FALSE(focus::set_focus(rt, "b", true));
  EXPECT_TRUE(w.t.calls().empty());
  EXPECT_FALSE(rt.title);
  EXPECT_FALSE(rt.key_state.focus.ime_reset);

  // Leaving it: the reset word, with the handler's answer as the change and
  // its request carried into the runtime.
  EXPECT_TRUE(focus::set_focus(rt, "other", true));
  EXPECT_EQ(w.t.calls(), std::vector<std::string>{"raw reset"});
  EXPECT_EQ(rt.title, std::optional<std::string>("raw"));
  EXPECT_EQ(rt.focused_key, std::optional<std::string>("other"));

  // The element that gains focus is not told; leaving it for none tells its handler only if it has one.
  w.t.calls().clear();
  EXPECT_FALSE(focus::set_focus(rt, std::nullopt, false));
  EXPECT_TRUE(w.t.calls().empty());
}

TEST(RawKeyHandler, TheResetWordCarriesTheHandlersRequestsThroughTheEffectsStep) {
  KeyTree t;
  const std::uint32_t b = t.add(std::nullopt, "b");
  const el::El built = el::El::group().interaction_flag(true).on_raw_key([](App& a, const KeyInput& word, el::Tx& tx) {
    a.calls.push_back(word_name(word));
    tx.commit = true;  // asks for a new frame
    return false;
  });
  t.state().nodes[b].interaction.make_mut() = *built.control();
  t.place_all();
  t.state().focused_key = "b";
  t.state().needs_commit = false;

  EXPECT_FALSE(focus::set_focus(t.state(), std::nullopt, false));
  EXPECT_EQ(t.calls(), std::vector<std::string>{"reset"});
  EXPECT_TRUE(t.state().needs_commit);
}

}  // namespace
}  // namespace kelp::input
