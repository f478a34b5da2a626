#pragma once
// What the runtime keeps of a live playground: where the keyboard focus is
// relative to the playground's own elements, and which state its handlers
// work on. The playground owns the record; the runtime writes the focus
// fields only through the staging operations.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/states.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::runtime::playground {

// Where the focused element sits.
enum class FocusArea : std::uint8_t { Elsewhere = 0, Stage = 1, Side = 2 };

// Whether a staged story's handlers get the story's own state (through the
// accessor's `access`) or the app's.
enum class StoryStateRoute : std::uint8_t { App, Access };

// How a staged story's handlers reach the story's state.
struct StoryAccessor {
  StoryStateRoute route = StoryStateRoute::App;
  // Given the story's stored state and its word, the state its handlers get.
  std::function<el::StateRef(void* state, std::uint64_t word)> access;
};

struct StoryState {
  void* state = nullptr;  // none until the story stored one
  std::uint64_t word = 0;
};

// The shortcut that opens and closes the playground, with its switch.
struct ToggleShortcut {
  shortcuts::keys::Shortcut shortcut;
  bool enabled = true;
};

struct LivePlayground {
  // The playground is open and stages a story.
  bool live = false;
  std::optional<ToggleShortcut> toggle;
  el::EditState filter;  // the story list's filter field
  // The playground window's column widths, points, written in place by the
  // edges' drag and double-press handlers, and what they tell when the user
  // has chosen a width.
  float sidebar_width = 200;
  float side_width = 264;
  std::function<void(float sidebar, float side)> save_widths;

  // --- focus ---
  // The focused element's key path as last published to the playground.
  std::optional<std::string> published_key;
  FocusArea focus_area = FocusArea::Elsewhere;
  bool stage_keyboard = false;  // keys go to the stage (set by the playground)
  bool dispatching = false;     // a key is being dispatched for the stage
  // The chrome's focus key lifted for the last key dispatched to the stage.
  std::optional<std::string> held_back_key;
  std::optional<std::uint32_t> root_node;  // flat index of the playground's root
  bool focus_on_slot = false;  // the program put the focus on a story slot

  // --- handler states ---
  // A state of the application's own type to use instead of the application's
  // (a staged scene's copy).
  std::optional<el::StateRef> state_override;
  std::size_t selected = 0;     // position in the playground's list
  std::size_t first_story = 0;  // positions below it are not stories
  std::vector<StoryAccessor> accessors;
  std::vector<StoryState> story_states;

  // Replaces `published_key` when `key` differs; true when it changed.
  bool set_key_if_changed(const std::optional<std::string>& key);
};

// The playground stages a story that keeps a state of its own, built yet or
// not: handlers of the application's state type have no state to work on.
bool story_keeps_state(const LivePlayground& playground);

// The states a handler receives: the application's state, or, while the
// playground stages a story, the override or the story's own state; then
// the playground's record when there is one.
el::HandlerStates state_ref(el::StateRef app, LivePlayground* playground);

}  // namespace kelp::runtime::playground
