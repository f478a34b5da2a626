/*
 * Tests where a key release goes and when it is held back. A key press is noted first, which
 * records its target and whether a composition took it; the dispatch of the release then reads
 * that record to choose the listeners, to redact the log or to swallow the release. The last test
 * covers the step before, where a release is queued or dropped. Presses must therefore be noted
 * before their releases, on the same window state.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/key_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using testing::App;
using testing::KeyTree;

// Makes a node setup whose listener logs its name before it answers, so a listener that declines
// is still seen in the calls. `secure` also gives the node an edit field with hidden text.
testing::Setup listener(std::string name, bool takes, bool secure = false) {
  return [name = std::move(name), takes, secure](commit::FlatNode& n) {
    testing::focusable(n);
    n.interaction.make_mut().on_key_up = el::states::erase<bool(const el::KeyEvent&, el::Tx&)>(
        [name, takes](App& a, const el::KeyEvent&, el::Tx&) {
          a.calls.push_back(name);
          return takes;
        });
    if (secure) {
      el::EditField f;
      f.state.set_secure(true);
      n.edit = el::Rc<el::EditField>::make(std::move(f));
    }
  };
}

// form (takes) > a, b (each declines); form > pw (secure, takes);
// notes (takes), outside the form.
KeyTree release_tree() {
  KeyTree t;
  const std::uint32_t form = t.add(std::nullopt, "form", listener("form", true));
  t.add(form, "a", listener("a", false));
  t.add(form, "b", listener("b", false));
  t.add(form, "pw", listener("pw", true, true));
  t.add(std::nullopt, "notes", listener("notes", true));
  // The nodes are added by hand, so the flag that says the window has listeners is set by hand
  // too.
  t.state().key_state.key_up_listeners = true;
  return t;
}

// In the first case the form encloses both fields and would take the release, yet it is heard once
// and last, after the old and the new target have declined. With no focus the walk starts at
// "notes", the last node, which takes it and so ends the walk.
TEST(KeyUp, ReleasesGoToThePressTargetThenTheFocusThenEveryListener) {
  struct Case {
    const char* name;
    std::optional<std::string> focus_at_press;
    std::optional<std::string> focus_at_release;
    std::vector<std::string> calls;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"the press target's own chain before the new focus's", "form/a", "form/b", {"a", "b", "form"},
       {"key-up Text(\"q\")"}},
      {"nothing focused: every listener from the last node back", std::nullopt, std::nullopt, {"notes"},
       {"key-up Text(\"q\")"}},
      {"a secure field's release is redacted", "form/pw", "form/pw", {"pw"}, {"key-up [redacted]"}},
      {"a release pressed in a secure field stays redacted after the focus left", "form/pw", "notes",
       {"pw"}, {"key-up [redacted]"}},
  };
  for (const Case& c : cases) {
    KeyTree t = release_tree();
    t.state().focused_key = c.focus_at_press;
    // Notes the press while the old focus is in place; the focus moves only afterwards, as it
    // would between a real press and release.
    gesture::note_key_down(t.state(), false);
    t.state().focused_key = c.focus_at_release;
    el::Tx tx;
    const bool taken = gesture::dispatch_key_up(t.state(), testing::text("q"), tx);
    EXPECT_TRUE(taken) << c.name;
    EXPECT_EQ(t.calls(), c.calls) << c.name;
    EXPECT_EQ(t.state().interaction_log.lines(), c.log) << c.name;
    // A finished release leaves nothing behind, or the next key would inherit this one's target.
    EXPECT_EQ(t.state().key_state.key_up.key_downs, 0u) << c.name;
    EXPECT_FALSE(t.state().key_state.key_up.remembered_target.has_value()) << c.name;
  }
}

// Each press made during a composition owes one swallowed release. In the last case two presses
// owe two: the release during the composition pays the first, the next one pays the second, and
// the third is delivered. A repeat during a composition makes the held key's release a swallowed
// one as well.
TEST(KeyUp, CompositionPressesSwallowTheirReleases) {
  struct Step {
    enum Kind { Press, Repeat, Release } kind;
    bool composing;
    bool delivered = false;  // for releases
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  using K = Step::Kind;
  const std::vector<Case> cases = {
      {"three composed keys released after the composition",
       {{K::Press, true}, {K::Press, true}, {K::Press, true}, {K::Release, false}, {K::Release, false},
        {K::Release, false}, {K::Press, false}, {K::Release, false, true}}},
      {"a held key's repeats during a composition",
       {{K::Press, false}, {K::Repeat, true}, {K::Release, false}, {K::Press, false}, {K::Release, false, true}}},
      {"a release during the composition only counts down",
       {{K::Press, true}, {K::Press, true}, {K::Release, true}, {K::Release, false}, {K::Release, false, true}}},
  };
  for (const Case& c : cases) {
    KeyTree t = release_tree();
    t.state().focused_key = "notes";
    std::size_t i = 0;
    for (const Step& s : c.steps) {
      t.state().key_state.window_composing = s.composing;
      // With no focus a release that is let through reaches "notes", which takes it, so the result
      // of the dispatch equals `delivered`.
      t.state().focused_key = std::nullopt;  // the window's composition answers
      if (s.kind == K::Release) {
        el::Tx tx;
        EXPECT_EQ(gesture::dispatch_key_up(t.state(), testing::text("k"), tx), s.delivered) << c.name << " step " << i;
      } else {
        gesture::note_key_down(t.state(), s.kind == K::Repeat);
      }
      ++i;
    }
  }
}

TEST(KeyUp, IdleWindowsDropReleasesNobodyHearsAndBusyOnesQueueThem) {
  struct Case {
    bool listeners;
    bool event_waiting;
    bool queued;
  };
  for (const Case& c : std::vector<Case>{{false, false, false}, {true, false, true}, {false, true, true}}) {
    KeyTree t;
    // Clears the pending frame, so that only the listener flag or the waiting event can make the
    // window queue the release.
    t.state().needs_commit = false;
    t.state().key_state.key_up_listeners = c.listeners;
    if (c.event_waiting) t.state().events.push(runtime::InputEvent(runtime::EventKind::hover));
    EXPECT_EQ(gesture::queue_key_up(t.state(), testing::text("z")), c.queued);
    EXPECT_EQ(t.state().events.holds(runtime::EventKind::key_release), c.queued);
  }
}

}  // namespace
}  // namespace kelp::keys
