// The stage's turn in the frames of a window runtime that commits and paints
// on virtual time: the application's tick on a staged scene, the keys a
// scene's actions press on the story, the keys a scene's side column takes,
// and what a change of story leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/keys/gesture_entry.h"
#include "kelp/keys/key_entry.h"
#include "kelp/playground/live_session.h"
#include "kelp/playground/testing/sessions.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/reads/chrome_inset.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/animation_clock.h"
#include "kelp_motion/segment.h"

namespace kelp::playground {
namespace {

using testing::Declared;
using testing::Model;

el::KeyEvent text_key(std::string text) { return {.key = el::TextKey{std::move(text)}}; }

// Set as the window's key hook. It notes the key in whichever state it is handed, the
// application's or the staged scene's, so a test can tell who heard it, and it claims every key by
// returning true.
bool window_hears(StateRef s, const el::KeyEvent& e, el::Tx&) {
  s.as<Model>().keys.push_back(el::debug_form(e.key));
  return true;
}

// A knob the pointer hovers and drags, at the stage's top left corner.
el::El app_view(StateRef) {
  // The handlers write into the Model of the state being shown. As the stage starts at x 201, the
  // knob covers x 201 to 301 and y 0 to 100, which the pointer positions in the drag test depend
  // on.
  return el::El::column().key("app").child(
      el::El::group()
          .key("knob")
          .size(100, 100)
          .on_hover_change([](Model& m, bool in, runtime::Tx&) { m.keys.push_back(in ? "hover" : "leave"); })
          .on_drag([](Model& m, el::DragRecord& d, runtime::Tx&) {
            m.keys.push_back(d.cancelled ? "drag cancelled" : "drag");
          }));
}

// A story with a state of its own and a size of its own, 120 × 80, framed as
// it asks; its view reads where its card was laid out.
class SizedStory final : public Story {
 public:
  explicit SizedStory(StageOption option) : option_(option) {}
  bool stateful() const override { return true; }
  StoryState make_state(StateRef, std::uint64_t) const override { return runtime::app_state(Model{}); }
  el::El state_view(runtime::AppState& state, const StoryCx&) const override {
    // The first pass has no rectangle for the card yet, so nothing is noted until a build follows
    // a layout. The key asked for must stay the one given to the group below. There may also be no
    // current context, hence the null test.
    if (runtime::Cx* cx = runtime::Cx::current(); cx != nullptr && cx->read_rect("card")) {
      state.ref().as<Model>().keys.push_back("card laid out");
    }
    return el::El::group().key("card").size(50, 40);
  }
  // Larger than the 50 × 40 card, so a test can tell the story's frame from its content.
  std::optional<Size> natural_size() const override { return Size{120, 80}; }
  StageOption stage_option() const override { return option_; }

 private:
  StageOption option_;
};

// A window 1000 × 400 points wide with the application's tick and key
// handler, its playground opened at the scene "Home": the stage spans
// x 201 to 735.
struct Stage {
  runtime::paint::testing::Window w;
  LiveSession* s = nullptr;

  // The state, viewport, tick and key hook are in place before install and the first frames. The
  // raw pointer s is taken before made is moved into the runtime and keeps pointing at the same
  // session. The two frames apply the queued Open, so a test starts with its story staged.
  explicit Stage(Declared d, std::string story = "Home", runtime::RootView view = app_view) : w(std::move(view)) {
    w.rt.state = testing::model_state();
    w.rt.viewport = {1000, 400};
    w.rt.tick = [](StateRef st, runtime::Tx&, double) {
      ++st.as<Model>().ticks;
      return false;
    };
    w.rt.key_hook = window_hears;
    auto made = testing::session(std::move(d), std::optional<std::optional<std::string>>(std::move(story)));
    s = made.get();
    install(w.rt, std::move(made));
    frames(2);
  }
  // Each frame advances the virtual time by 1/60 s: 12 frames are 0.2 s and 24 are 0.4 s. The
  // delays in the tests are chosen against these steps.
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(1.0 / 60);
  }
  // The frame after the event lets its effects show before the test looks at them.
  void key(el::KeyEvent event) {
    keys::keyboard_event(w.rt, input::KeyWord{.pressed = true}, event, keys::kNoScanCode);
    frames(1);
  }
  Model& app() { return w.rt.state->ref().as<Model>(); }
  // Needs a staged story, and the reference belongs to that staging: after a change of story it
  // has to be fetched again.
  Model& staged() { return s->staged->state->ref().as<Model>(); }
};

// An action on 'r' (run at every staging of "Home") that runs `later` after `delay` seconds.
Trigger after(double delay, StageAction later) {
  // The delay counts from t, the time passed to the action, and later is captured by value because
  // the trigger outlives this call.
  return Trigger{.scene = "Home",
                 .label = "Later",
                 .action = std::make_shared<const StageAction>(
                     [delay, later](StateRef, StageCx& cx, double t) { cx.schedule_at(t + delay, later); }),
                 .key = 'r'};
}

// Presses `keys` on the story after 50 ms.
Trigger pressing(std::vector<el::KeyEvent> keys) {
  return after(0.05, [keys](StateRef, StageCx& cx, double) {
    cx.key_queue.insert(cx.key_queue.end(), keys.begin(), keys.end());
  });
}

TEST(StageFrames, TheApplicationsTickRunsOnTheStagedSceneAsWell) {
  Stage p(Declared{.scenes = {"Home"}});
  ASSERT_TRUE(p.s->staged);
  // The constructor's frames may have ticked both states already, so the test compares differences
  // and not totals.
  const int app_before = p.app().ticks, staged_before = p.staged().ticks;
  p.frames(5);
  EXPECT_EQ(p.app().ticks - app_before, 5) << "the running application still ticks";
  EXPECT_EQ(p.staged().ticks - staged_before, 5) << "and so does the scene's own copy";
  EXPECT_NE(&p.app(), &p.staged());
}

// The actions press keys while either the list or the filter field would normally receive them.
// The scene's copy has to hear both keys, and the window's own focus, filter and replay have to
// stay as they were.
TEST(StageFrames, KeysAnActionPressesReachTheStoryWhateverHoldsTheFocus) {
  struct Case {
    std::string name;
    bool filter_focused;
  };
  for (const Case& c : {Case{"the story list has the keys", false}, Case{"the filter field has the focus", true}}) {
    Declared d{.scenes = {"Home"}};
    // Both keys mean something to the window itself: a typed 'r' replays the story and Tab moves
    // into the controls. A key that went the window's way would show as a new generation or a
    // changed focus.
    d.spec.triggers = {pressing({text_key("r"), el::KeyEvent{.key = el::NamedKey::Tab}})};
    Stage p(std::move(d));
    const std::uint32_t generation = p.s->stage_generation;
    if (c.filter_focused) p.key(text_key("/"));
    const std::optional<std::string> focus = p.w.rt.focused_key;
    // Confirms that the case is set up as named before the keys are pressed; otherwise the focus
    // comparison below could pass without testing anything.
    ASSERT_EQ(focus.has_value(), c.filter_focused) << c.name;
    // Four frames are about 0.067 s, longer than the 0.05 s delay, so the keys have fallen due in
    // both cases.
    p.frames(4);
    EXPECT_EQ(p.staged().keys, (std::vector<std::string>{el::debug_form(el::TextKey{"r"}), el::debug_form(el::NamedKey::Tab)}))
        << c.name;
    EXPECT_TRUE(p.app().keys.empty()) << c.name << ": the running application hears none of them";
    EXPECT_EQ(p.s->stage_generation, generation) << c.name << ": a pressed 'r' is no Replay";
    EXPECT_EQ(p.s->delivered_keys, 2u) << c.name;
    EXPECT_EQ(p.w.rt.focused_key, focus) << c.name << ": the focus comes back";
    EXPECT_TRUE(p.s->record.filter.text.empty()) << c.name << ": nothing was typed into the filter";
    EXPECT_EQ(p.s->record.focus_area, runtime::playground::FocusArea::Elsewhere) << c.name;
  }
}

TEST(StageFrames, ASceneSideColumnThatTakesKeysHearsThemWhileItHasTheFocus) {
  Declared d{.scenes = {"Home"}};
  // The column's key function notes each key it is offered but claims only x. That lets the test
  // separate a key it was never offered from one it heard and declined.
  d.spec.side_columns = {SideColumn{
      .scene = "Home",
      .kind = SideKind::TakesKeys,
      .content = [](StateRef, StateRef, bool) -> std::optional<el::El> { return el::El::group().size(40, 20); },
      .key = [](StateRef scene, const el::KeyEvent& e, runtime::Tx&) {
        scene.as<Model>().keys.push_back("side " + el::debug_form(e.key));
        return e.key == el::Key{el::TextKey{"x"}};
      }}};
  Stage p(std::move(d));
  p.key(el::KeyEvent{.key = el::NamedKey::Tab});
  ASSERT_TRUE(p.w.rt.focused_key && p.w.rt.focused_key->ends_with("playground-slot-0")) << "Tab enters the controls";
  p.key(text_key("x"));
  p.key(el::KeyEvent{.key = el::NamedKey::Left});
  EXPECT_EQ(p.staged().keys, (std::vector<std::string>{"side " + el::debug_form(el::TextKey{"x"}),
                                                      "side " + el::debug_form(el::NamedKey::Left)}));
  EXPECT_EQ(p.s->record.focus_area, runtime::playground::FocusArea::Side) << "a Left it ignores keeps the keys there";
  // Escape is handled before the column is asked, so the count of heard keys stays at 2.
  p.key(el::KeyEvent{.key = el::NamedKey::Escape});
  EXPECT_FALSE(p.w.rt.focused_key) << "Escape leaves the slot";
  EXPECT_EQ(p.staged().keys.size(), 2u) << "and is not the column's";
}

// A story is left in the middle of a drag, with the pointer over its knob and the motion slowed.
// The next one shows the same view under the same pointer, so whatever the window failed to reset
// would turn up in the new Model's keys.
TEST(StageFrames, AnotherStoryStartsWithNoPressHoverDragOrSlowMotion) {
  Declared d{.scenes = {"Home", "Other"}};
  // The scene moves on to the next story by itself, in the middle of the drag.
  d.spec.triggers = {after(0.3, [](StateRef, StageCx& cx, double) {
    cx.tx.playground.push_back({.kind = runtime::PlaygroundRequestKind::Select, .value = 1});
  })};
  Stage p(std::move(d));
  // The press at x 250 and the move to x 290 both lie on the knob, which ends at x 301. The few
  // frames used here stay well below the 0.3 s after which the scene selects Other, so the drag is
  // under way when that happens.
  const runtime::PressButton primary{.kind = runtime::ButtonKind::primary};
  pointer::motion(p.w.rt, true, 250, 50);
  gesture::pointer_pressed(p.w.rt, primary, 250, 50);
  p.frames(1);
  pointer::motion(p.w.rt, true, 290, 60);
  p.frames(1);
  ASSERT_TRUE(p.w.rt.input.pointer.press) << "the knob is being dragged";
  ASSERT_FALSE(p.w.rt.input.hover.hovered.empty());
  // Read at once and not used again: the state behind it goes with Home when the next story is
  // staged.
  Model& home = p.staged();
  ASSERT_FALSE(home.keys.empty());
  p.w.rt.motion_time.time_scale = 0.25f;  // what the story left: its motion slowed down
  // The loop ends in the very frame that stages the next story, so the checks after it see that
  // frame's result. The limit of 1 on the clock stops it if no change comes.
  const std::uint32_t generation = p.s->stage_generation;
  while (p.s->stage_generation == generation && p.w.rt.clock < 1) p.frames(1);
  ASSERT_EQ(p.s->name_of(p.s->selected), "Other");
  // A deadline equal to the present clock is one that is due now. The binary search relies on
  // wake_deadlines being sorted.
  EXPECT_TRUE(std::ranges::binary_search(p.w.rt.wake_deadlines, p.w.rt.clock))
      << "the new scene ticks: the window is woken for it at once";
  // Counted in the frame of the change and again three frames later; elements that only appeared
  // gradually could make the two numbers differ.
  const std::size_t drawn = p.w.road.tables().list.instances.size();
  p.frames(3);
  EXPECT_EQ(drawn, p.w.road.tables().list.instances.size()) << "nothing fades in: the change is drawn at once";
  EXPECT_FALSE(p.w.rt.input.pointer.press);
  EXPECT_FALSE(p.w.rt.held_press);
  EXPECT_FALSE(p.w.rt.input.pointer.last_press) << "no double press across stories";
  EXPECT_EQ(p.w.rt.motion_time.time_scale, 1.0f) << "the window's own time scale is back";
  // x 320 is past the knob's right edge at 301, so this move takes the pointer off it. That
  // accounts for "leave" after the "hover" which the resting pointer caused, and the release then
  // happens outside.
  pointer::motion(p.w.rt, true, 320, 80);
  gesture::pointer_released(p.w.rt, primary, 320, 80);
  p.frames(2);
  const std::vector<std::string>& heard = p.staged().keys;
  // The prefix covers both "drag" and "drag cancelled", so not even a cancellation of the old drag
  // may reach the new story.
  EXPECT_TRUE(std::ranges::none_of(heard, [](const std::string& k) { return k.starts_with("drag"); }))
      << "the new story's knob hears nothing of the old drag";
  EXPECT_EQ(heard, (std::vector<std::string>{"hover", "leave"})) << "its hover starts afresh under the resting pointer";
}

// Home shows a note until its scene hides it; the note fades out over a second.
el::El note_view(StateRef s) {
  const Model& m = s.as<Model>();
  el::El app = el::El::column().key("app").size(300, 200);
  // Leaving the note out of the tree is what starts its exit. Both a scene other than Home and a
  // "hide" in the keys do that.
  if (m.scene != "Home" || std::ranges::find(m.keys, "hide") != m.keys.end()) return app;
  return std::move(app).child(el::El::group()
                                  .key("note")
                                  .size(100, 30)
                                  .background({0.2f, 0.4f, 0.8f, 1})
                                  .presence({.exit_duration = 1.0f, .exit = {.opacity = 0}}));
}

// The note is hidden 0.05 s after staging and Other is selected at 0.3 s, while an exit of one
// second would run to about 1.05 s. The change therefore falls into the middle of the fade, which
// must end with the old story while the playground's own nodes keep their slots.
TEST(StageFrames, AnotherStoryCutsTheExitsStillPlayingAndThePlaygroundKeepsItsOwnMotion) {
  Declared d{.scenes = {"Home", "Other"}};
  d.spec.triggers = {after(0.05, [](StateRef s, StageCx& cx, double t) {
    s.as<Model>().keys.push_back("hide");
    // The hidden note takes effect only when the view is built again, so the action asks for a
    // commit.
    cx.tx.request_commit();
    // t is the time the outer action was due and not the time of the frame that ran it, so the
    // second step falls at 0.05 + 0.25 = 0.3 s after staging however the frames lie.
    cx.schedule_at(t + 0.25, [](StateRef, StageCx& later, double) {
      later.tx.playground.push_back({.kind = runtime::PlaygroundRequestKind::Select, .value = 1});
    });
  })};
  Stage p(std::move(d), "Home", note_view);
  const kelp_motion::Scene& scene = *p.w.rt.motion;
  // The playground's own nodes (outside the stage) and their places in the scene.
  const auto chrome = [&] {
    std::vector<std::pair<commit::NodeId, std::uint32_t>> out;
    for (const commit::FlatNode& n : p.w.rt.nodes) {
      if (n.key_path.find("playground-stage-") != std::string::npos || !n.key_path.contains("playground-")) continue;
      if (const std::optional<std::uint32_t> slot = scene.slot_of(n.id)) out.emplace_back(n.id, *slot);
    }
    return out;
  };
  // Looks the note up afresh at each call, because the pointer leads into the runtime's node list,
  // which changes from frame to frame. Null means the note is gone, its exit included.
  const auto note = [&]() -> const commit::FlatNode* {
    const auto n = std::ranges::find_if(p.w.rt.nodes, [](const commit::FlatNode& f) { return f.key == "note"; });
    return n == p.w.rt.nodes.end() ? nullptr : &*n;
  };
  ASSERT_NE(note(), nullptr);
  // The constructor's 2 frames and these 12 come to about 0.23 s at most since staging: past the
  // hiding at 0.05 s and before the change of story at 0.3 s.
  p.frames(12);  // the note was hidden and fades out
  ASSERT_NE(note(), nullptr) << "the note plays its exit";
  ASSERT_EQ(scene.presence_state(note()->id).first, kelp_motion::Leaving);
  const std::vector<std::pair<commit::NodeId, std::uint32_t>> before = chrome();
  ASSERT_FALSE(before.empty());
  const std::uint32_t generation = p.s->stage_generation;
  while (p.s->stage_generation == generation && p.w.rt.clock < 1) p.frames(1);
  ASSERT_EQ(p.s->name_of(p.s->selected), "Other");
  // Checked in the frame of the change and once more after the next, so an exit that came back a
  // frame late would be found as well.
  EXPECT_EQ(note(), nullptr) << "the rest of the note's exit is not played over the next story";
  p.frames(1);
  EXPECT_EQ(note(), nullptr);
  // A node that went away with the change has no slot to compare and is skipped. The count makes
  // sure that at least one was compared, or the loop could pass without checking anything.
  std::size_t kept = 0;
  for (const auto& [id, slot] : before) {
    if (std::ranges::none_of(p.w.rt.nodes, [id](const commit::FlatNode& n) { return n.id == id; })) continue;
    ++kept;
    EXPECT_EQ(scene.slot_of(id), slot) << "the playground's elements keep their place in the motion scene";
  }
  EXPECT_GT(kept, 0u);
}

// The inset has two effects: the list moves down by a strip of fixed height, the side column's
// title by the whole inset. The story ignores it and starts at y 0.
TEST(StageFrames, TheWindowsChromeBarPushesTheListAndTheSideColumnDownButNotTheStory) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> bar;  // the chrome bar's state; none: no bar
    float extent;
    float inset;  // the height the bar covers
  } cases[] = {
      {"no bar", std::nullopt, 0, 0},
      {"a bar at rest takes no room", 0, 0, 0},
      {"a bar in state 1 takes its extent and 60", 1, 10, 70},
      {"a bar in state 2 takes 67", 2, 0, 67},
  };
  for (const Case& c : cases) {
    Stage p(Declared{.scenes = {"Home"}});
    p.w.driver.state.chrome.state = c.bar;
    p.w.driver.state.chrome.extent = c.extent;
    // One commit derives the bar's inset, the next lays the playground out by it.
    for (int i = 0; i < 2; ++i) {
      // Changing the driver's state alone is not relied on to cause a commit, so each round asks
      // for one.
      p.w.rt.needs_commit = true;
      p.frames(1);
    }
    ASSERT_EQ(runtime::chrome_top_inset(p.w.rt), c.inset) << c.name;
    const float inset = c.inset;
    // The strip is 28 for any inset above 0, so the bars of 70 and 67 push the list down equally,
    // from y 70 to y 98.
    const float strip = inset > 0 ? 28 : 0;
    EXPECT_EQ(p.w.node("playground-list").frame.y, 38 + 32 + strip) << c.name << ": the list below the strip";
    // The 108 is the header's 38, the filter row's 32 and the footer's 38: the list is 292 high
    // without a strip and 264 with one. These numbers repeat those in sidebar.cpp and change with
    // them.
    EXPECT_EQ(p.w.node("playground-list").frame.height, 400 - 108 - strip) << c.name;
    // With an inset of 70 the title stands at y 82.
    EXPECT_EQ(p.w.node("playground-title").frame.y, 12 + inset) << c.name << ": the side column's title below the bar";
    EXPECT_EQ(p.w.node("app").frame.y, 0) << c.name << ": the story lays out up to the stage's top";
  }
}

TEST(StageFrames, AStorysOwnSizeIsMarkedByADashedLineUnlessItFillsTheStage) {
  struct Case {
    StageOption option;
    bool dashed;
  };
  for (const Case& c : {Case{StageOption::Framed, true}, Case{StageOption::Padded, true}, Case{StageOption::Fill, false}}) {
    Declared d{.scenes = {"Home"}};
    d.spec.stories = {{.name = "Cards/Sized", .story = std::make_shared<SizedStory>(c.option)}};
    Stage p(std::move(d), "Sized");
    p.frames(1);
    const std::vector<draw::Instance> lines = p.w.of_kind(draw::InstanceKind::DashedBorder);
    // Exactly one line is expected for Framed and Padded and none for Fill; the count must hold
    // before lines[0] is read.
    ASSERT_EQ(lines.size(), c.dashed ? 1u : 0u) << static_cast<int>(c.option);
    if (!c.dashed) continue;
    // z and w hold the rectangle's width and height. 120 × 80 comes from natural_size, where the
    // card alone would give 50 × 40.
    EXPECT_EQ(lines[0].rect.z, 120) << "the frame is the story's own size";
    EXPECT_EQ(lines[0].rect.w, 80);
    EXPECT_EQ(lines[0].uv.x, 4) << "dashes of 4 points";
    EXPECT_EQ(lines[0].uv.y, 3) << "gaps of 3 points";
  }
}

TEST(StageFrames, AStorysViewReadsTheLayoutThroughItsOwnContext) {
  Declared d{.scenes = {"Home"}};
  d.spec.stories = {{.name = "Cards/Sized", .story = std::make_shared<SizedStory>(StageOption::Framed)}};
  Stage p(std::move(d), "Sized");
  // The card has to be laid out before a later build of the view can read its rectangle, which
  // takes more than one pass.
  p.frames(3);
  runtime::AppState* state = p.s->state_of(p.s->selected);
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->ref().as<Model>().keys.empty()) << "a later pass answers the read the story's view made";
}

// What a story's code saw of the thread's animation clock: while its state was
// built (with the spring it started then) and when its trigger ran.
struct ClockLog {
  // Held through a shared pointer, because the story methods that write to it are const and the
  // test reads it after they ran.
  std::vector<kelp_motion::AnimationClock> built, story_code;
  kelp_motion::MotionValue spring = kelp_motion::MotionValue::at(0);
};

void build_with_spring(ClockLog& log) {
  log.built.push_back(kelp_motion::animation_clock());
  // The spring starts at the time of whatever clock the thread has at that moment, so its later
  // values reveal which clock was set while the state was built.
  log.spring.spring_to(1, 0.5f, 0, kelp_motion::animation_clock().time);
}

class SpringStory final : public Story {
 public:
  explicit SpringStory(std::shared_ptr<ClockLog> log) : log_(std::move(log)) {}
  bool stateful() const override { return true; }
  StoryState make_state(StateRef, std::uint64_t) const override {
    build_with_spring(*log_);
    return runtime::app_state(Model{});
  }
  // Runs as story code and not as part of building the state, hence the separate list.
  void trigger(runtime::AppState&, char32_t, double) const override {
    log_->story_code.push_back(kelp_motion::animation_clock());
  }

 private:
  std::shared_ptr<ClockLog> log_;
};

// While a state is built, the thread's animation clock has to be the session's; when the story's
// trigger runs, the clock that was set before has to be back. The same checks run for a scene
// whose variant starts the spring and for a story that starts it in make_state.
TEST(StageFrames, AStatesMotionIsBuiltOnTheSessionsClockAndTheThreadsClockIsBackBeforeStoryCodeRuns) {
  struct Case {
    const char* name;
    std::function<void(Declared&, std::shared_ptr<ClockLog>)> declare;  // a story at index 1 that builds a spring
  };
  const Case cases[] = {
      {"a scene set up by its variant",
       [](Declared& d, std::shared_ptr<ClockLog> log) {
         d.scenes.push_back("Other");
         // For a scene the variant's apply function is the step that builds the spring; it runs
         // while the scene's state is being set up, as make_state does for a registered story.
         d.spec.scene_variants = {
             {.scene = "Other", .name = "Springing", .apply = [log](StateRef) { build_with_spring(*log); }}};
         d.spec.triggers = {{.scene = "Other",
                             .label = "Replay",
                             .action = std::make_shared<const StageAction>([log](StateRef, StageCx&, double) {
                               log->story_code.push_back(kelp_motion::animation_clock());
                             }),
                             .key = 'r'}};
       }},
      {"a registered story's own state",
       [](Declared& d, std::shared_ptr<ClockLog> log) {
         d.spec.stories = {{.name = "Cards/Spring", .story = std::make_shared<SpringStory>(log)}};
       }},
  };
  // Far from what the session has at that point, about 0.4 s with a step of 1/60, so neither clock
  // can be taken for the other.
  const kelp_motion::AnimationClock outside{.time = 99, .step = 0.5};
  for (const Case& c : cases) {
    // Sets the thread's clock for this round of the loop and is declared before the Stage, so all
    // its frames run inside the scope.
    const kelp_motion::AnimationClockScope window_clock(outside);
    auto log = std::make_shared<ClockLog>();
    Declared d{.scenes = {"Home"}};
    c.declare(d, log);
    Stage p(std::move(d));
    // These 0.4 s move the session's time away from 0; a spring wrongly started at time 0 would
    // then be noticed.
    p.frames(24);
    p.w.rt.pending_tx.playground.push_back({.kind = runtime::PlaygroundRequestKind::Select, .value = 1});
    p.frames(1);
    ASSERT_EQ(p.s->selected, 1u) << c.name;
    // Read straight after the frame that staged the story, as further frames move the session's
    // time on.
    const double staged_at = p.s->time;
    ASSERT_GT(staged_at, 0.3) << c.name << ": the window's time has moved on";
    // A single build also shows that opening Home did not build the state of the story at index 1.
    ASSERT_EQ(log->built.size(), 1u) << c.name;
    EXPECT_EQ(log->built[0], (kelp_motion::AnimationClock{.time = staged_at, .step = 1.0 / 60.0})) << c.name;
    EXPECT_EQ(log->spring.value_at(staged_at), 0) << c.name << ": the spring starts in the frame that stages it";
    // A quarter of a second in, the spring must be on its way, between 0.1 and 0.99; at 0.6 s it
    // must have come within 0.01 of 1. A start at the wrong time would miss one of these bounds.
    const float halfway = log->spring.value_at(staged_at + 0.25);
    EXPECT_GT(halfway, 0.1f) << c.name;
    EXPECT_LT(halfway, 0.99f) << c.name;
    EXPECT_NEAR(log->spring.value_at(staged_at + 0.6), 1, 0.01) << c.name;
    p.frames(2);
    // Comparing with a list of one element checks two things at once: the trigger ran a single
    // time, and it saw the outside clock.
    EXPECT_EQ(log->story_code, std::vector<kelp_motion::AnimationClock>{outside})
        << c.name << ": the trigger ran once, on the clock the staging found";
    EXPECT_EQ(kelp_motion::animation_clock(), outside) << c.name;
  }
}

}  // namespace
}  // namespace kelp::playground
