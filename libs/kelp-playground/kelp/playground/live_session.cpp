/*
 * Answers what the runtime asks of an open or closed playground: whether it needs frames, where
 * keys go and which state is on show. One story index runs through all of it, scenes first and
 * registered stories after them. A staged scene works on its private state copy, while a stateful
 * registered story uses its slot in `states`; the methods test for staging first. Requests and
 * most key decisions are passed on to the functions in `live`, and sync_record copies the outcome
 * into the record the runtime reads.
 */
#include "kelp/playground/live_session.h"

#include <algorithm>

#include "base/white_space.h"
#include "kelp/playground/keys.h"
#include "kelp/playground/requests.h"
#include "kelp/playground/stage.h"
#include "kelp/playground/tree.h"

namespace kelp::playground {
namespace {

// The pointer must have started as an AppState, as the ones sync_record stores do; the second
// argument is not needed here.
el::StateRef story_state_ref(void* state, std::uint64_t) { return static_cast<runtime::AppState*>(state)->ref(); }

}  // namespace

// With 2 scenes and 3 stories, index 3 gives stories[1], while 1 and 5 give null. The range test
// comes first because the subtraction would wrap for a scene.
const RegisteredStory* LiveSession::registered(std::size_t index) const {
  if (index < scenes.size() || index >= story_count()) return nullptr;
  return &stories[index - scenes.size()];
}

// Needs an index below story_count(); unlike registered(), it makes no check.
const std::string& LiveSession::name_of(std::size_t index) const {
  return index < scenes.size() ? scenes[index].name : stories[index - scenes.size()].name;
}

bool LiveSession::filter_blank() const { return base::trim_white_space(record.filter.text).empty(); }

// Null has three causes: no registered story at the index, a story without state, or a state not
// made yet.
runtime::AppState* LiveSession::state_of(std::size_t index) const {
  const RegisteredStory* r = registered(index);
  if (r == nullptr || !r->story->stateful()) return nullptr;
  return states[index - scenes.size()].get();
}

// The record holds borrowed pointers and references to states, so it must be synced again after a
// state is replaced or the stage changes.
void LiveSession::sync_record() {
  record.live = is_open;
  record.selected = selected;
  record.first_story = scenes.size();
  record.state_override.reset();
  if (is_open && staged) record.state_override = staged->state->ref();
  record.accessors.resize(stories.size());
  record.story_states.resize(stories.size());
  for (std::size_t i = 0; i < stories.size(); ++i) {
    const bool own = stories[i].story->stateful();
    record.accessors[i] = {.route = own ? runtime::playground::StoryStateRoute::Access : runtime::playground::StoryStateRoute::App,
                           .access = own ? story_state_ref : nullptr};
    // May be null for a stateful story whose state has not been made.
    record.story_states[i] = {.state = states[i].get(), .word = 0};
  }
  record.toggle.reset();
  if (open_shortcut) record.toggle = runtime::playground::ToggleShortcut{.shortcut = open_shortcut->shortcut, .enabled = !open_shortcut->disabled};
}

// A staged scene needs frames while actions wait or the application has a tick. A registered story
// needs a state first, and a non-null state also proves that registered() is not null.
bool LiveSession::wants_frames() const {
  if (staged) return app_tick || !staged->schedule.empty();
  return state_of(selected) != nullptr && registered(selected)->story->wants_frames();
}

// When no frames are wanted, `keys` and the queue are left as they were. Otherwise the queue's
// contents replace `keys` and the queue starts empty.
bool LiveSession::tick(runtime::Runtime&, runtime::Tx& tx, double clock, std::vector<el::KeyEvent>& keys) {
  if (!wants_frames()) return false;
  const RegisteredStory* story = registered(selected);
  runtime::AppState* own = state_of(selected);
  time = clock;
  bool changed = false;
  if (staged) {
    changed = stage::view(*staged, tx, key_queue, clock);
    // The tick stands left of the || so that it runs even when the stage has already changed
    // something.
    if (app_tick) changed = app_tick(staged->state->ref(), tx, clock) || changed;
  } else {
    changed = story->story->frame(*own, tx, key_queue, clock);
  }
  // Counted before the exchange below empties the queue.
  delivered_keys += key_queue.size();
  keys = std::exchange(key_queue, {});
  return changed;
}

// Appended behind those already waiting, so requests keep the order they were queued in.
void LiveSession::take_requests(std::vector<runtime::PlaygroundRequest> queued) {
  requests.insert(requests.end(), std::make_move_iterator(queued.begin()), std::make_move_iterator(queued.end()));
}

std::vector<runtime::PlaygroundRequestKind> LiveSession::request_kinds() const {
  std::vector<runtime::PlaygroundRequestKind> kinds;
  kinds.reserve(requests.size());
  for (const runtime::PlaygroundRequest& r : requests) kinds.push_back(r.kind);
  return kinds;
}

bool LiveSession::apply_requests(el::StateRef app, double frame_time) { return live::apply_requests(*this, app, frame_time); }

runtime::playground::KeyOutcome LiveSession::handle_key(const el::KeyEvent& event, runtime::playground::FocusArea area) {
  return live::key_action(*this, event, area);
}

// True means the key is taken. The staged scene's first key-taking column, or the story's own
// handler, gets it first; a Left they decline is still reported as taken.
bool LiveSession::story_key(const el::KeyEvent& event, runtime::Tx& tx) {
  if (!is_open) return false;
  if (staged) {
    const auto column = std::ranges::find_if(side_columns, [&](const SideColumn& c) {
      return c.at == selected && c.kind == SideKind::TakesKeys;
    });
    if (column != side_columns.end() && column->key && column->key(staged->state->ref(), event, tx)) return true;
  } else if (runtime::AppState* own = state_of(selected)) {
    if (registered(selected)->story->key(*own, event, tx)) return true;
  }
  const auto* named = std::get_if<el::NamedKey>(&event.key);
  return named != nullptr && *named == el::NamedKey::Left;
}

// A story with its own state never gates keys, because the test reads application state: the
// staged copy if there is one, else `app`.
bool LiveSession::key_gate(el::StateRef app) {
  if (!keys_first_test || !is_open) return false;
  if (const RegisteredStory* r = registered(selected); r != nullptr && r->story->stateful()) return false;
  return keys_first_test(staged ? staged->state->ref() : app);
}

// Empty for a registered story even when it has a state; that one reaches the runtime through
// record.story_states.
std::optional<el::StateRef> LiveSession::projected_state() {
  if (staged) return staged->state->ref();
  return std::nullopt;
}

std::optional<std::size_t> LiveSession::first_visible_story() { return live::first_story_row(*this); }

std::optional<std::size_t> LiveSession::story_to_open() { return live::pick_visible_story(*this); }

}  // namespace kelp::playground
