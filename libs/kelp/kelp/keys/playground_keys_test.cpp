// The playground's stages of the key dispatch on a hand-built window: a side
// column with the filter field and two controls, a stage with a story slot,
// and a scripted playground that answers keys as each case sets it up.
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/playground_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/testing/key_tree.h"
#include "kelp/window/runtime_staging.h"

namespace kelp::keys {
namespace {

namespace pg = runtime::playground;
using el::NamedKey;
using runtime::PlaygroundRequest;
using runtime::PlaygroundRequestKind;
using testing::App;
using testing::KeyTree;

// A type of its own, so that the window's hook can tell the story's state from the app's by type
// id.
struct Story {
  std::vector<std::string> keys;  // what the window's key handler saw for the story
};

// Stands in for the live playground: tests set the fields, and the overrides hand them back. By
// default it is open, passes on every key, and has a story that declines. It only records story
// keys and keeps no requests; the tests read those from the transaction.
class Playground : public runtime::PlaygroundLive {
 public:
  bool is_open = true;
  pg::KeyOutcome answer = pg::Pass{};
  bool story_takes = false;
  bool gate = false;
  std::optional<std::size_t> first_visible, to_open;
  std::vector<std::string> story_keys;
  Story story;

  bool open() const override { return is_open; }
  bool tick(runtime::Runtime&, runtime::Tx&, double, std::vector<el::KeyEvent>&) override { return false; }
  void take_requests(std::vector<PlaygroundRequest>) override {}
  pg::KeyOutcome handle_key(const el::KeyEvent&, pg::FocusArea) override { return answer; }
  bool story_key(const el::KeyEvent& e, runtime::Tx&) override {
    // Recorded before the answer, so a key the story declines is still seen.
    story_keys.push_back(el::debug_form(e.key));
    return story_takes;
  }
  bool key_gate(el::StateRef) override { return gate; }
  // Refers to the member itself, so the reference is good only while this playground lives.
  std::optional<el::StateRef> projected_state() override { return el::StateRef::of(story); }
  std::optional<std::size_t> first_visible_story() override { return first_visible; }
  std::optional<std::size_t> story_to_open() override { return to_open; }
};

// The type has to be checked before `as`, since the same hook gets either state. It takes keys for
// the story and declines them for the app, so the result also shows which one it was called with.
bool playground_window_hook(el::StateRef state, const el::KeyEvent& event, el::Tx&) {
  if (state.type_id() == el::type_id_of<Story>()) {
    state.as<Story>().keys.push_back(el::debug_form(event.key));
    return true;
  }
  state.as<App>().calls.push_back("window " + el::debug_form(event.key));
  return false;
}

// Keys are the names from the root down joined by slashes, and must match the tree that `Window`
// builds below.
constexpr const char* kFilter = "app/playground-side/playground-filter";
constexpr const char* kSideA = "app/playground-side/a";
constexpr const char* kSideB = "app/playground-side/b";
constexpr const char* kSlot = "app/playground-stage-1/playground-slot-main";

struct Window {
  KeyTree tree;
  Playground* playground = nullptr;
  // The side column is filled in the order filter, a, b, and moves through the column follow that
  // order, wrapping at the ends.
  Window() {
    const std::uint32_t app = tree.add(std::nullopt, "app");
    const std::uint32_t side = tree.add(app, "playground-side");
    tree.add(side, "playground-filter", [](commit::FlatNode& n) {
      n.edit = el::Rc<el::EditField>::make(el::EditField{});
      n.role = "textbox";
    });
    tree.add(side, "a", testing::focusable);
    tree.add(side, "b", testing::focusable);
    const std::uint32_t stage = tree.add(app, "playground-stage-1");
    tree.add(stage, "playground-slot-main", testing::focusable);
    tree.place_all();
    auto owned = std::make_unique<Playground>();
    // The window state takes ownership, so the plain pointer is fetched before the move. It stays
    // good as long as the tree keeps this playground.
    playground = owned.get();
    tree.state().playground_live = std::move(owned);
    tree.state().key_hook = &playground_window_hook;
  }
  // The record the key dispatch reads and updates; tests change it before a dispatch and inspect
  // it after.
  pg::LivePlayground& record() { return playground->record; }
};

el::KeyEvent chord(char32_t ch, bool shift) {
  return {.key = el::CommandKey{ch}, .shift = shift, .cmd = true, .ctrl = true};
}

// The fields after `event` have defaults, and the test checks them all the same. A row that stops
// at the event expects no request, no focus and the area Elsewhere: Escape in the stage is such a
// row.
struct Case {
  const char* name;
  std::function<void(Window&)> setup;
  std::optional<std::string> focus;
  el::KeyEvent event;
  bool repeat = false;
  std::vector<PlaygroundRequest> requests;
  std::optional<std::string> focus_after;
  pg::FocusArea area_after = pg::FocusArea::Elsewhere;
};

const auto nothing = [](Window&) {};
// The outcome is captured by value, because the returned setup runs long after this call has
// ended.
const auto answering = [](pg::KeyOutcome o) { return [o](Window& w) { w.playground->answer = o; }; };
const auto restage = PlaygroundRequest{.kind = PlaygroundRequestKind::Restage};

// Every row expects the key to count as handled, including those that only drop it, such as a held
// restage. The area is checked apart from the focus: focusing the filter from nowhere ends with
// the focus on the filter and the area still Elsewhere.
TEST(PlaygroundKeys, TheDispatchCarriesOutWhatThePlaygroundAnswers) {
  const auto closed_with_toggle = [](Window& w) {
    w.playground->is_open = false;
    // P is the 16th letter, so KeyA + 15 is its key code, matching the U'p' in the chord.
    w.record().toggle = pg::ToggleShortcut{.shortcut = {.key = shortcuts::keys::code::KeyA + 15,
                                                        .modifiers = shortcuts::keys::Modifiers::Ctrl |
                                                                     shortcuts::keys::Modifiers::Shift}};
  };
  const auto in_stage = [](Window& w) { w.record().focus_area = pg::FocusArea::Stage; };
  const std::vector<Case> cases{
      {"the toggle shortcut opens a closed playground", closed_with_toggle, std::nullopt, chord(U'p', true), false,
       {{.kind = PlaygroundRequestKind::Toggle}}},
      {"held down it toggles once", closed_with_toggle, std::nullopt, chord(U'p', true), true, {}},
      {"Escape in the stage leaves the story", in_stage, std::nullopt, testing::key(NamedKey::Escape)},
      {"Escape in the list closes the playground", nothing, std::nullopt, testing::key(NamedKey::Escape), false,
       {{.kind = PlaygroundRequestKind::Close}}},
      {"Escape in a slot returns the focus to the list", nothing, kSlot, testing::key(NamedKey::Escape)},
      {"Tab in a slot returns the focus to the list", nothing, kSlot, testing::key(NamedKey::Tab, true)},
      {"a held restage is dropped", answering(restage), std::nullopt, testing::text("r"), true, {}},
      {"a restage is queued", answering(restage), std::nullopt, testing::text("r"), false, {restage}},
      {"enter the side column", answering(pg::EnterSide{}), std::nullopt, testing::key(NamedKey::Tab), false, {},
       kFilter, pg::FocusArea::Side},
      {"enter the stage", answering(pg::EnterStage{}), kSideA, testing::key(NamedKey::Tab, true), false, {},
       std::nullopt, pg::FocusArea::Stage},
      {"focus the filter", answering(pg::FocusFilter{}), std::nullopt, testing::text("/"), false, {}, kFilter},
      {"leave to the list", answering(pg::LeaveToList{}), kSideA, testing::key(NamedKey::Left), false, {},
       std::nullopt},
      {"back from off the column goes to the last control", answering(pg::MoveInSide{-1}), std::nullopt,
       testing::key(NamedKey::Up), false, {}, kSideB},
      {"forward from the last control wraps to the first", answering(pg::MoveInSide{1}), kSideB,
       testing::key(NamedKey::Down), false, {}, kFilter, pg::FocusArea::Side},
      {"Down in the filter selects the first visible story and leaves",
       [](Window& w) { w.playground->first_visible = 3; }, kFilter, testing::key(NamedKey::Down), false,
       {{.kind = PlaygroundRequestKind::Select, .value = 3}}, std::nullopt, pg::FocusArea::Side},
      {"Enter in the filter leaves without selecting a still listed story", nothing, kFilter,
       testing::key(NamedKey::Enter), false, {}, std::nullopt, pg::FocusArea::Side},
      {"Escape in an empty filter leaves it", nothing, kFilter, testing::key(NamedKey::Escape), false, {},
       std::nullopt, pg::FocusArea::Side},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    c.setup(w);
    // Sets the key directly instead of calling `set_focus`, so nothing is updated before the
    // dispatch itself runs.
    w.tree.state().focused_key = c.focus;
    runtime::Tx tx;
    EXPECT_TRUE(focus::dispatch_key(w.tree.state(), c.event, c.repeat, tx));
    EXPECT_EQ(tx.playground, c.requests);
    EXPECT_EQ(w.tree.state().focused_key, c.focus_after);
    EXPECT_EQ(w.record().focus_area, c.area_after);
  }
}

// One step forward from a lands on b, outside any scroll the user made, so the move must ask for
// the reveal itself. It also turns on the visible focus mark.
TEST(PlaygroundKeys, AMoveInTheSideColumnRevealsTheControlAtOnce) {
  Window w;
  w.playground->answer = pg::MoveInSide{1};
  w.tree.state().focused_key = kSideA;
  runtime::Tx tx;
  ASSERT_TRUE(focus::dispatch_key(w.tree.state(), testing::key(NamedKey::Down), false, tx));
  ASSERT_EQ(tx.reveals.size(), 1u);
  EXPECT_EQ(tx.reveals[0].key, kSideB);
  EXPECT_TRUE(tx.reveals[0].instant);
  EXPECT_TRUE(w.tree.state().key_state.focus.focus_visible);
}

// The counterpart of Escape in an empty filter, which gives up the focus: while there is text, the
// first Escape only clears it.
TEST(PlaygroundKeys, EscapeInAFilterWithTextEmptiesItAndKeepsTheFocus) {
  Window w;
  w.record().filter.reset_text("butt");
  w.tree.state().focused_key = kFilter;
  window::playground_stage(w.tree.state());  // the playground already knows where the focus is
  // Cleared after the stage has run, so the frame asked for at the end can only come from the
  // Escape.
  w.tree.state().needs_commit = false;
  runtime::Tx tx;
  ASSERT_TRUE(focus::dispatch_key(w.tree.state(), testing::key(NamedKey::Escape), false, tx));
  EXPECT_EQ(w.record().filter.text, "");
  EXPECT_EQ(w.tree.state().focused_key, kFilter);
  EXPECT_TRUE(w.tree.state().needs_commit);
}

// The story hears the key first in all three cases. If it declines, the playground's answer
// decides: Handled makes the dispatch return true, Pass leaves the key unhandled. In no case does
// the focus leave the slot.
TEST(PlaygroundKeys, SlotKeysGoToTheStoryThenToThePlaygroundsHandler) {
  struct SlotCase {
    bool story_takes;
    pg::KeyOutcome answer;
    bool handled;
  };
  for (const SlotCase& c : {SlotCase{true, pg::Pass{}, true}, SlotCase{false, pg::Handled{}, true},
                            SlotCase{false, pg::Pass{}, false}}) {
    Window w;
    w.playground->story_takes = c.story_takes;
    w.playground->answer = c.answer;
    w.tree.state().focused_key = kSlot;
    runtime::Tx tx;
    EXPECT_EQ(focus::dispatch_key(w.tree.state(), testing::text("x"), false, tx), c.handled);
    EXPECT_EQ(w.playground->story_keys, std::vector<std::string>{el::debug_form(el::TextKey{"x"})});
    EXPECT_EQ(w.tree.state().focused_key, kSlot);
  }
}

// The focus is on a side control and not in the slot, so it is the gate alone that sends the key
// to the story. The hook gets the projected state, logs the key there and takes it; the app's log
// stays empty because the hook never ran on the app's state.
TEST(PlaygroundKeys, WhileTheGateHoldsTheWindowHandlerWorksOnTheStory) {
  Window w;
  w.playground->gate = true;
  w.tree.state().focused_key = kSideA;
  runtime::Tx tx;
  EXPECT_TRUE(focus::dispatch_key(w.tree.state(), testing::text("q"), false, tx));
  EXPECT_EQ(w.playground->story.keys, std::vector<std::string>{el::debug_form(el::TextKey{"q"})});
  EXPECT_TRUE(w.tree.calls().empty());
}

// The steps share one window, so each starts from the state the last one left. The flag goes from
// false to true, stays true, goes to false and stays false, so only the first and third steps ask
// for a frame.
TEST(PlaygroundKeys, TheFocusModelTellsThePlaygroundWhenTheFocusSitsOnASlot) {
  Window w;
  window_state::WindowState& rt = w.tree.state();
  struct Step {
    std::optional<std::string> focus;
    bool on_slot;
  };
  for (const Step& s : {Step{kSlot, true}, Step{kSlot, true}, Step{kSideA, false}, Step{std::nullopt, false}}) {
    // Read before the focus moves, since `set_focus` overwrites it. The frame request is cleared
    // as well, so a leftover from the step before cannot pass for a new one.
    const bool before = w.record().focus_on_slot;
    rt.needs_commit = false;
    focus::set_focus(rt, s.focus, true);
    EXPECT_EQ(w.record().focus_on_slot, s.on_slot);
    EXPECT_EQ(rt.needs_commit, before != s.on_slot);  // only a change asks for a frame
  }
}

}  // namespace
}  // namespace kelp::keys
