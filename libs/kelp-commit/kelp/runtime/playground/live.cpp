/*
 * Chooses the states a handler works on and tracks the published focus key. An override wins over
 * the selected story, and the app's state is the fallback whenever no story state can be reached.
 */
#include "kelp/runtime/playground/live.h"

namespace kelp::runtime::playground {

bool LivePlayground::set_key_if_changed(const std::optional<std::string>& key) {
  if (published_key == key) return false;
  published_key = key;
  return true;
}

namespace {

el::StateRef staged_state(el::StateRef app, const LivePlayground& pg) {
  if (!pg.live) return app;
  if (pg.state_override) return *pg.state_override;
  // Must precede the subtraction, which would wrap around for an unsigned position below the first
  // story.
  if (pg.selected < pg.first_story) return app;
  const std::size_t i = pg.selected - pg.first_story;
  if (i >= pg.accessors.size() || i >= pg.story_states.size()) return app;
  const StoryAccessor& accessor = pg.accessors[i];
  const StoryState& stored = pg.story_states[i];
  if (accessor.route != StoryStateRoute::Access || stored.state == nullptr || !accessor.access) return app;
  return accessor.access(stored.state, stored.word);
}

}  // namespace

// Doesn't look at the stored state, so it can be true while staged_state still falls back to the
// app.
bool story_keeps_state(const LivePlayground& pg) {
  if (!pg.live || pg.selected < pg.first_story) return false;
  const std::size_t i = pg.selected - pg.first_story;
  return i < pg.accessors.size() && pg.accessors[i].route == StoryStateRoute::Access;
}

el::HandlerStates state_ref(el::StateRef app, LivePlayground* playground) {
  if (playground == nullptr) return {.primary = app, .secondary = std::nullopt};
  return {.primary = staged_state(app, *playground), .secondary = el::StateRef::of(*playground)};
}

}  // namespace kelp::runtime::playground
