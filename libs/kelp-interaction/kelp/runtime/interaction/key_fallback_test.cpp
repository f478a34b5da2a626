/*
 * Drives `key_fallback` with a hook and an element handler that write their names into a shared
 * `App`, so the order of calls can be compared as a list. The `App` flags decide whether each of
 * them takes the key. `Fixture` owns the states, log and marks that a scope refers to, and records
 * each key-up it is given. The cases cover call order, modifier releases, the conditions that keep
 * the hook from running, and the log lines.
 */
#include "kelp/runtime/interaction/key_fallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"

namespace kelp::runtime::interaction {
namespace {

struct App {
  std::vector<std::string> calls;
  bool hook_takes = false;
  bool element_takes = false;
};

// A plain function, as the hook type is a function pointer and cannot capture; it reaches the
// `App` through the state reference.
bool hook(el::StateRef state, const el::KeyEvent&, el::Tx&) {
  App& app = state.as<App>();
  app.calls.push_back("hook");
  return app.hook_takes;
}

// Builds a node with an edit field, which can be marked secure. Without a handler the node has no
// interaction record, so `run_element_handler` declines at once and clears no mark.
commit::FlatNode field(bool with_handler, bool secure) {
  commit::FlatNode n;
  n.key_path = "app/password";
  n.key = "password";
  el::EditField f;
  f.state = el::EditState::from_text("hunter2");
  f.state.set_secure(secure);
  n.edit = el::Rc<el::EditField>::make(std::move(f));
  if (with_handler) {
    el::ControlRecord c;
    c.on_key = el::KeyHandler([](const el::HandlerStates& s, const el::KeyEvent&, el::Tx&) {
      App& app = s.get<App>();
      app.calls.push_back("element");
      return app.element_takes;
    });
    n.interaction = el::Rc<el::ControlRecord>::make(std::move(c));
  }
  return n;
}

struct Fixture {
  App app;
  el::HandlerStates states{el::StateRef::of(app), std::nullopt};
  InteractionLog log;
  // Both marks start at 1, so that a reset to 0 shows.
  KeyMarks marks{.first = 1, .second = 1};
  std::vector<std::string> key_ups;
  // The scope holds references to this fixture's members and its `key_up` captures `this`, so it
  // must not outlive the fixture. A null node also means that nothing has the focus.
  KeyFallbackScope scope(const commit::FlatNode* focused) {
    return KeyFallbackScope{.keyboard_ready = true,
                            .states = states,
                            .hook = &hook,
                            .focused = focused != nullptr,
                            .focused_node = focused,
                            .log = log,
                            .log_recording = true,
                            .marks = marks,
                            .key_up = [this](const el::KeyEvent& e, el::Tx&) {
                              key_ups.push_back(el::debug_form(e.key));
                              return true;
                            }};
  }
};

TEST(KeyFallback, HookBeforeTheElementWithoutFocusAfterItWithFocus) {
  {
    Fixture f;
    el::Tx tx;
    // Enter is not a modifier change, so once the hook declines nothing else can take it and the
    // answer is false.
    EXPECT_FALSE(key_fallback(f.scope(nullptr), {.key = el::NamedKey::Enter}, tx));
    EXPECT_EQ(f.app.calls, (std::vector<std::string>{"hook"}));
    EXPECT_EQ(f.marks.first, 0);
    EXPECT_EQ(f.marks.second, 0);  // the hook declined
  }
  {
    Fixture f;
    const commit::FlatNode node = field(true, false);
    el::Tx tx;
    EXPECT_FALSE(key_fallback(f.scope(&node), {.key = el::NamedKey::Enter}, tx));
    EXPECT_EQ(f.app.calls, (std::vector<std::string>{"element", "hook"}));
  }
  {
    Fixture f;
    f.app.element_takes = true;
    const commit::FlatNode node = field(true, false);
    el::Tx tx;
    EXPECT_TRUE(key_fallback(f.scope(&node), {.key = el::NamedKey::Enter}, tx));
    // The hook is missing from the list because the element took the key first.
    EXPECT_EQ(f.app.calls, (std::vector<std::string>{"element"}));
    EXPECT_TRUE(f.log.empty());  // only keys the window hook takes are logged
  }
}

TEST(KeyFallback, ModifierReleaseNobodyTookBecomesAKeyUp) {
  Fixture f;
  el::Tx tx;
  const el::KeyEvent release{.key = el::ModifierChange{el::ModifierKey::ShiftLeft, false}};
  const el::KeyEvent press{.key = el::ModifierChange{el::ModifierKey::ShiftLeft, true}};
  // `hook_takes` is still false, so the hook declines the release and the true comes from
  // `key_up`.
  EXPECT_TRUE(key_fallback(f.scope(nullptr), release, tx));
  // The press differs only in its flag; it fails `modifier_release`, and so the list below holds
  // one entry.
  EXPECT_FALSE(key_fallback(f.scope(nullptr), press, tx));
  EXPECT_EQ(f.key_ups, (std::vector<std::string>{"Modifier { modifier: ShiftLeft, pressed: false }"}));
}

TEST(KeyFallback, NothingRunsWhenTheKeyboardStateForbidsOrAStoryHasItsState) {
  Fixture f;
  el::Tx tx;
  KeyFallbackScope closed = f.scope(nullptr);
  closed.keyboard_ready = false;
  EXPECT_FALSE(key_fallback(closed, {.key = el::NamedKey::Tab}, tx));
  KeyFallbackScope story = f.scope(nullptr);
  story.story_has_state = true;
  // The hook would now take the key, so a false answer shows that it was not asked.
  f.app.hook_takes = true;
  EXPECT_FALSE(key_fallback(story, {.key = el::NamedKey::Tab}, tx));
  // Covers both calls above: neither the closed keyboard nor the story let the hook run.
  EXPECT_TRUE(f.app.calls.empty());
}

// What a key the window hook takes writes to the log: the typed text of a
// secure field never appears, as for key releases.
TEST(KeyFallback, LogLinesRedactTextTypedIntoASecureField) {
  struct Case {
    std::string name;
    bool secure;
    el::Key key;
    bool recording;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"plain field, named key", false, el::NamedKey::Enter, true, {"key Enter"}},
      {"plain field, text", false, el::TextKey{"p"}, true, {"key Text(\"p\")"}},
      {"secure field, text", true, el::TextKey{"p"}, true, {"key [redacted]"}},
      {"secure field, named key", true, el::NamedKey::Enter, true, {"key Enter"}},
      {"secure field, command chord", true, el::CommandKey{'v'}, true, {"key Command('v')"}},
      {"not recording", false, el::NamedKey::Enter, false, {}},
  };
  // Each case has its own fixture, so the log holds lines from that case alone.
  for (const Case& c : cases) {
    Fixture f;
    f.app.hook_takes = true;
    // The node has the focus but no handler, so the key reaches the hook by the focused path, the
    // one that writes to the log.
    const commit::FlatNode node = field(false, c.secure);
    KeyFallbackScope scope = f.scope(&node);
    scope.log_recording = c.recording;
    el::Tx tx;
    EXPECT_TRUE(key_fallback(scope, {.key = c.key}, tx)) << c.name;
    EXPECT_EQ(f.log.lines(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::interaction
