/*
 * Checks which state handlers receive with and without a live playground, and that the focus key
 * reports only real changes. Each case builds a fresh fixture, changes the fields it names and
 * asks for the states. Distinct numbers in the app (1), the override (2) and the story (7) show
 * which object came back.
 */
#include "kelp/runtime/playground/live.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::runtime::playground {
namespace {

struct App {
  int id = 0;
};
// A type of its own, so the story case has to ask for something other than App.
struct StoryModel {
  int value = 0;
};

// A playground with one entry that is not a story (the overview) and two
// stories; the second reaches its state through its accessor.
struct Fixture {
  App app{1};
  App override_app{2};
  StoryModel story{7};
  LivePlayground pg;
  Fixture() {
    pg.live = true;
    // Position 0 is no story, so positions 1 and 2 map to entries 0 and 1 of both lists, and
    // position 3 is past their end.
    pg.first_story = 1;
    pg.accessors = {StoryAccessor{.route = StoryStateRoute::App, .access = nullptr},
                    StoryAccessor{.route = StoryStateRoute::Access, .access = [](void* state, std::uint64_t) {
                                    return el::StateRef::of(*static_cast<StoryModel*>(state));
                                  }}};
    // Points into this same fixture, so a copy would still refer to the original's story. The
    // cases build theirs in place.
    pg.story_states = {StoryState{}, StoryState{.state = &story, .word = 0}};
  }
};

TEST(PlaygroundStateRef, HandlersGetTheStagedState) {
  struct Case {
    std::string name;
    bool live;
    bool with_override;
    std::size_t selected;
    bool story_stored;
    std::string want;  // "app", "override" or "story"
  };
  const std::vector<Case> cases = {
      {"not live: the app, even with an override", false, true, 2, true, "app"},
      {"live with an override", true, true, 2, true, "override"},
      {"selected below the first story", true, false, 0, true, "app"},
      {"story whose accessor tag is not 1", true, false, 1, true, "app"},
      {"story through its accessor", true, false, 2, true, "story"},
      {"story with no stored state", true, false, 2, false, "app"},
      {"selected past the stories", true, false, 3, true, "app"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.pg.live = c.live;
    if (c.with_override) f.pg.state_override = el::StateRef::of(f.override_app);
    f.pg.selected = c.selected;
    // Clears the entry of the second story, the one selected by position 2; its accessor must then
    // not be called.
    if (!c.story_stored) f.pg.story_states[1].state = nullptr;
    const el::HandlerStates states = state_ref(el::StateRef::of(f.app), &f.pg);
    if (c.want == "story") {
      EXPECT_EQ(states.get<StoryModel>().value, 7) << c.name;
    } else {
      EXPECT_EQ(states.get<App>().id, c.want == "override" ? 2 : 1) << c.name;
    }
    // The playground's own record is expected in every case, live or not.
    EXPECT_EQ(&states.get<LivePlayground>(), &f.pg) << c.name;
  }
}

TEST(PlaygroundStateRef, WithoutAPlaygroundOnlyTheApp) {
  App app{5};
  const el::HandlerStates states = state_ref(el::StateRef::of(app), nullptr);
  EXPECT_EQ(states.get<App>().id, 5);
  EXPECT_FALSE(states.secondary);
}

TEST(PlaygroundStateRef, PublishesOnlyChanges) {
  LivePlayground pg;
  // A new playground has no key, so publishing none is no change.
  EXPECT_FALSE(pg.set_key_if_changed(std::nullopt));
  EXPECT_TRUE(pg.set_key_if_changed("side/filter"));
  EXPECT_FALSE(pg.set_key_if_changed("side/filter"));
  EXPECT_EQ(pg.published_key, "side/filter");
}

}  // namespace
}  // namespace kelp::runtime::playground
