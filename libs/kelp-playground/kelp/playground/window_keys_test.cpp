// The playground inside a window runtime that commits and paints on virtual
// time: keys arrive through the runtime's key entry as a window host hands
// them over, and what they did shows in the next commit.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/keys/gesture_entry.h"
#include "kelp/keys/key_entry.h"
#include "kelp/playground/live_session.h"
#include "kelp/playground/testing/sessions.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::playground {
namespace {

using testing::Declared;

// A window with the playground installed, driven through the runtime's own key and pointer
// entries. Each input helper runs one frame afterwards, so a test can look at the committed nodes
// straight away.
struct Playground {
  runtime::paint::testing::Window w{[](StateRef) { return el::El::column().key("app"); }};
  // Not owned: the session belongs to the runtime of `w` once install() has taken it.
  LiveSession* s = nullptr;

  explicit Playground(Declared d, bool opened = true, std::string story = "Home") {
    // The outer optional says whether the playground starts open, the inner one which story it
    // opens on. Spelling out the nested type keeps a closed start apart from an open one without a
    // name.
    auto made = testing::session(std::move(d), opened ? std::optional<std::optional<std::string>>(story) : std::nullopt);
    // The pointer has to be taken before the session is moved into install().
    s = made.get();
    install(w.rt, std::move(made));
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }
  void key(std::string text, bool shift = false, bool repeat = false) {
    const el::KeyEvent event{.key = el::TextKey{text}, .shift = shift};
    // Shift is set both in the event and in the modifier word, so the two agree; the auto-repeat
    // flag exists only in the word.
    keys::keyboard_event(w.rt, input::KeyWord{.modifiers = {.shift = shift}, .pressed = true, .repeat = repeat}, event,
                         keys::kNoScanCode);
    frames(1);
  }
  void click(float x, float y) {
    const runtime::PressButton primary{.kind = runtime::ButtonKind::primary};
    gesture::pointer_pressed(w.rt, primary, x, y);
    // Press and release happen at the same point with no frame between them, which makes a click
    // and not a drag.
    gesture::pointer_released(w.rt, primary, x, y);
    frames(1);
  }
  void named(el::NamedKey k) {
    keys::keyboard_event(w.rt, input::KeyWord{.pressed = true}, el::KeyEvent{.key = k}, keys::kNoScanCode);
    frames(1);
  }
  bool shows(std::string_view key) const {
    // Compares whole keys, and sees only what the last frame committed.
    return std::ranges::any_of(w.rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
  }
};

TEST(PlaygroundWindow, OpensAtLaunchOnTheNamedStory) {
  Playground p(Declared{.scenes = {"Home"}, .stories = {"Controls/Buttons/Primary"}});
  ASSERT_TRUE(p.s->open());
  EXPECT_EQ(p.s->name_of(p.s->selected), "Home");
  // Items are numbered in declaration order with the scene first: Home is 0 and Primary is 1. The
  // first staging has generation 1, hence "playground-stage-1".
  for (const char* key : {"playground", "playground-filter", "playground-side", "playground-item-0", "playground-item-1",
                          "playground-trigger-r", "playground-stage-1"}) {
    EXPECT_TRUE(p.shows(key)) << key;
  }
  // "app" is the key of the root element that the fixture's application view returns.
  EXPECT_TRUE(p.shows("app")) << "a scene draws the application's view on the stage";
}

// The side column's lists: one chip per variant and per trigger, each a
// 28-point button named by its label with a key cap (20 points high, at least
// 22 wide) that shows its shortcut; the current variant's chip alone is
// filled, and a press on another chip picks that variant.
TEST(PlaygroundWindow, ChipsShowTheirShortcutsOnKeyCapsAndAPressPicksAVariant) {
  Declared d{.scenes = {"Home"}};
  for (const char* name : {"Default", "Disabled"}) d.spec.scene_variants.push_back({.scene = "Home", .name = name, .apply = [](StateRef) {}});
  d.spec.triggers = {{.scene = "Home",
                      .label = "Knock",
                      .action = std::make_shared<const StageAction>([](StateRef, StageCx&, double) {}),
                      .key = 'k'}};
  Playground p(std::move(d));
  const auto& nodes = p.w.rt.nodes;
  // Finds the first child of a node by key, or the first child of any kind when the key is empty.
  // The pointer leads into the runtime's node list, so it must not be kept across a frame.
  const auto only_child = [&](std::uint32_t parent, std::string_view key) -> const commit::FlatNode* {
    for (const commit::FlatNode& n : nodes) {
      if (n.parent == parent && (key.empty() || n.key == key)) return &n;
    }
    return nullptr;
  };
  struct Case {
    const char* chip;
    const char* label;
    const char* cap;
    bool filled;
  };
  // The Replay chip is expected although the test declares only Knock. The caps of the variants
  // count from 1 while their node keys count from 0.
  for (const Case& c : {Case{"playground-variant-0", "Default", "1", true}, Case{"playground-variant-1", "Disabled", "2", false},
                        Case{"playground-trigger-r", "Replay", "R", false}, Case{"playground-trigger-k", "Knock", "K", false}}) {
    const commit::FlatNode& chip = p.w.node(c.chip);
    EXPECT_EQ(chip.height(), 28.0f) << c.chip;
    EXPECT_EQ(chip.role, "button") << c.chip;
    // An assertion, because the next line dereferences the label.
    ASSERT_TRUE(chip.visual_record() && chip.visual_record()->label) << c.chip;
    EXPECT_EQ(*chip.visual_record()->label, c.label);
    EXPECT_EQ(chip.props && chip.props->background.a > 0, c.filled) << c.chip;
    const commit::FlatNode* cap = only_child(p.w.index(c.chip), "cap");
    ASSERT_NE(cap, nullptr) << c.chip;
    EXPECT_EQ(cap->height(), 20.0f) << c.chip;
    EXPECT_GE(cap->width(), 22.0f) << c.chip;
    // Nodes refer to their parent by index, so the cap's position in the list is worked out from
    // its address.
    const commit::FlatNode* cap_text = only_child(static_cast<std::uint32_t>(cap - nodes.data()), "");
    ASSERT_TRUE(cap_text && cap_text->text_layout) << c.chip;
    EXPECT_EQ(cap_text->text_layout->text, c.cap) << c.chip;
  }
  // Used only to find the chip's centre before the click. Afterwards the node is looked up again
  // by its key, since the frames in between commit new nodes.
  const commit::FlatNode& second = p.w.node("playground-variant-1");
  p.click((second.rect.x0 + second.rect.x1) / 2, (second.rect.y0 + second.rect.y1) / 2);
  p.frames(1);
  EXPECT_EQ(p.s->selected_variant.at(p.s->selected), 1u);
  EXPECT_GT(p.w.node("playground-variant-1").props->background.a, 0.0f) << "the picked chip is filled";
}

TEST(PlaygroundWindow, ShiftRRestagesAndAHeldRRestagesOnce) {
  Playground p(Declared{.scenes = {"Home"}});
  // Starting from generation 1, Shift+R makes it 2 and the plain "r" 3; the two repeats that
  // follow leave it at 3.
  const std::uint32_t first = p.s->stage_generation;
  p.key("R", true);
  EXPECT_EQ(p.s->stage_generation, first + 1);
  EXPECT_TRUE(p.shows("playground-stage-" + std::to_string(first + 1)));
  p.key("r");
  p.key("r", false, true);
  p.key("r", false, true);
  EXPECT_EQ(p.s->stage_generation, first + 2) << "the auto-repeats restage nothing";
}

TEST(PlaygroundWindow, TypingInTheFilterSkipsThePlaygroundsKeys) {
  Playground p(Declared{.scenes = {"Home"}, .stories = {"Cards/Replay"}});
  p.key("/");
  // The focused key is compared by its ending, so whatever precedes the filter's own key does not
  // matter.
  ASSERT_TRUE(p.w.rt.focused_key && p.w.rt.focused_key->ends_with("playground-filter")) << "'/' focuses the filter";
  const std::uint32_t generation = p.s->stage_generation;
  // Outside the filter 'r' restages and 'j' moves the selection, so these letters would show at
  // once if they got past the text field.
  for (const char* ch : {"r", "e", "j"}) p.key(ch);
  EXPECT_EQ(p.s->record.filter.text, "rej");
  EXPECT_EQ(p.s->stage_generation, generation) << "'r' typed into the filter is no Replay";
  EXPECT_EQ(p.s->name_of(p.s->selected), "Home") << "'j' typed into the filter moves nothing";
}

TEST(PlaygroundWindow, ItsShortcutTogglesItOncePerPress) {
  Declared d{.scenes = {"Home"}};
  namespace sk = shortcuts::keys;
  // Letter codes are counted from KeyA: 'p' - 'a' is 15, which makes this the code of P.
  d.spec.open_shortcut = OpenShortcut{.shortcut = {.key = sk::code::KeyA + ('p' - 'a'),
                                                   .modifiers = sk::Modifiers::Ctrl | sk::Modifiers::Alt | sk::Modifiers::Shift}};
  Playground p(std::move(d), false);
  ASSERT_FALSE(p.s->open());
  // As the window host hands over Ctrl+Alt+Shift+P: a chord of the shifted letter.
  const el::KeyEvent chord{.key = el::CommandKey{U'P'}, .shift = true, .cmd = true, .alt = true, .ctrl = true};
  const input::KeyWord held{.modifiers = {.shift = true, .ctrl = true, .alt = true, .command = true}, .pressed = true};
  keys::keyboard_event(p.w.rt, held, chord, keys::kNoScanCode);
  p.frames(1);
  EXPECT_TRUE(p.s->open());
  EXPECT_TRUE(p.shows("playground-side"));
  // The first round is a fresh press, and the other two are the same chord with the auto-repeat
  // flag set, as when the keys are held down.
  for (const bool repeat : {false, true, true}) {
    input::KeyWord word = held;
    word.repeat = repeat;
    keys::keyboard_event(p.w.rt, word, chord, keys::kNoScanCode);
    p.frames(1);
  }
  EXPECT_FALSE(p.s->open()) << "a held shortcut closes it once";
}

// Writes the key into the model of whichever state it is handed, so a test can tell from the
// models who heard it. Returning true marks the key as taken.
bool keys_hook_hears(StateRef s, const el::KeyEvent& e, el::Tx&) {
  s.as<testing::Model>().keys.push_back(el::debug_form(e.key));
  return true;
}

TEST(PlaygroundWindow, WhileItsKeysFirstTestHoldsTheWindowsKeyHandlerHearsKeysBeforeTheList) {
  // In each case exactly one of the three expectations holds: a key reaches the application's
  // state, the staged state or the list, and never two of them.
  struct Case {
    const char* name;
    const char* story;
    bool keys_first;
    bool app_hears, staged_hears, list_moves;
  } cases[] = {
      {"a scene on the stage: its copy of the state", "Home", true, false, true, false},
      {"a story drawn from the application's state: that state", "Plain", true, true, false, false},
      {"a test that answers no: the list takes the key", "Plain", false, false, false, true},
  };
  for (const Case& c : cases) {
    Declared d{.scenes = {"Home"}, .stories = {"Cards/Plain"}};
    // The flag is copied into the closure, which therefore does not depend on the loop's `c`.
    d.spec.keys_first = [first = c.keys_first](StateRef) { return first; };
    Playground p(std::move(d), true, c.story);
    p.w.rt.state = testing::model_state();
    p.w.rt.key_hook = keys_hook_hears;
    // Read before the key is sent, since 'j' is the list's key for moving the selection.
    const std::size_t selected = p.s->selected;
    p.key("j");
    const std::vector<std::string> heard{el::debug_form(el::TextKey{"j"})};
    // Checked in every case, so the application's state is also shown to stay empty when another
    // receiver takes the key.
    EXPECT_EQ(p.w.rt.state->ref().as<testing::Model>().keys.empty(), !c.app_hears) << c.name;
    if (c.staged_hears) {
      // The staged state is looked at only for the scene, and has to exist before it is
      // dereferenced.
      ASSERT_TRUE(p.s->staged) << c.name;
      EXPECT_EQ(p.s->staged->state->ref().as<testing::Model>().keys, heard) << c.name;
    }
    if (c.app_hears) {
      EXPECT_EQ(p.w.rt.state->ref().as<testing::Model>().keys, heard) << c.name;
    }
    EXPECT_EQ(p.s->selected != selected, c.list_moves) << c.name;
  }
}

// A story with a state of its own that it has not built.
class UnbuiltStory final : public Story {
 public:
  // Says that it has a state without providing one. The handler then has no state of the story's
  // to work on, and must not be given the application's instead.
  bool stateful() const override { return true; }
};

TEST(PlaygroundWindow, TheWindowsKeyHandlerSkipsAStoryThatKeepsAStateOfItsOwn) {
  struct Case {
    const char* name;
    const char* story;
    bool app_hears;
  } cases[] = {
      {"a story drawn from the application's state", "Plain", true},
      {"a story whose own state is not built yet", "Unbuilt", false},
  };
  for (const Case& c : cases) {
    Declared d{.scenes = {"Home"}, .stories = {"Cards/Plain"}};
    d.spec.stories = {{.name = "Cards/Unbuilt", .story = std::make_shared<UnbuiltStory>()}};
    Playground p(std::move(d), true, c.story);
    // The fixture names the story by its leaf alone, so this makes sure that "Plain" or "Unbuilt"
    // found the story under Cards before the key is sent.
    ASSERT_EQ(p.s->name_of(p.s->selected), std::string("Cards/") + c.story) << c.name;
    p.w.rt.state = testing::model_state();
    p.w.rt.key_hook = keys_hook_hears;
    p.key("q");  // no key of the playground's
    // The unbuilt story expects an empty list: the key is dropped, not passed on to the
    // application's state.
    EXPECT_EQ(p.w.rt.state->ref().as<testing::Model>().keys,
              c.app_hears ? std::vector<std::string>{el::debug_form(el::TextKey{"q"})} : std::vector<std::string>{})
        << c.name;
  }
}

// The window is 320 points wide: a story list of 150, no stage and a side column of 180.
TEST(PlaygroundWindow, APressTellsWhichColumnHasTheKeys) {
  Playground p(Declared{.scenes = {"Home"}, .stories = {"Cards/Replay"}});
  using runtime::playground::FocusArea;
  // x = 300 lies in the side column at the right, and x = 60 further down lies in the 150 points
  // of the story list.
  p.click(300, 190);
  EXPECT_EQ(p.s->record.focus_area, FocusArea::Side);
  EXPECT_TRUE(p.shows("playground-hint"));
  p.named(el::NamedKey::Left);
  EXPECT_EQ(p.s->record.focus_area, FocusArea::Elsewhere) << "Left leaves the controls";
  // Gives the side column the focus again; after Left it was already Elsewhere, and the press in
  // the list would have had nothing to change.
  p.click(300, 190);
  p.click(60, 190);
  EXPECT_EQ(p.s->record.focus_area, FocusArea::Elsewhere) << "a press in the story list";
}

}  // namespace
}  // namespace kelp::playground
