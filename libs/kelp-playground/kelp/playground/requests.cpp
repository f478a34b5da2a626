/*
 * Applies the queued playground requests to a LiveSession: opening, closing, selecting, staging,
 * firing triggers and collapsing groups. apply_requests() is the entry point for a frame; it sets
 * the session's time, loads stored groups and widths once, runs the queue in order and then moves
 * the cursor out of collapsed groups. Requests that show something end in stage_story(), which
 * leaves the old story, builds the new state and fires the replay trigger. Story indexes count
 * scenes first and registered stories after them, so s.states is indexed with the number of scenes
 * subtracted. is_open must be set before staging, because triggers are ignored while closed.
 */
#include "kelp/playground/requests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelp/playground/live_session.h"
#include "kelp/playground/names.h"
#include "kelp/playground/tree.h"
#include "kelp_motion/animation_clock.h"

namespace kelp::playground::live {
namespace {

using runtime::PlaygroundRequest;
using Kind = runtime::PlaygroundRequestKind;

// stage_story() fires this key after building a state, so a trigger bound to it runs on staging as
// well as on request.
constexpr char32_t kReplayKey = 'r';

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

// An empty result covers a story without state as well as an index with no registered story;
// callers take it as having no variants.
std::vector<std::string> variant_names(const LiveSession& s, std::size_t index) {
  if (s.is_scene(index)) return scene_variant_names(s, index);
  const RegisteredStory* r = s.registered(index);
  if (r != nullptr && r->story->stateful()) return r->story->variants();
  return {};
}

// Decimal digits with an optional leading '+', fitting in 64 bits.
std::optional<std::uint64_t> variant_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so n * 10 + digit can't wrap. At n = 1844674407370955161 a digit
    // of 5 gives exactly UINT64_MAX and passes; a 6 is refused.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

bool ascii_caseless(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds A to Z only; other bytes, including those of accented letters in UTF-8, must
           // match exactly.
           const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return low(x) == low(y);
         });
}

std::optional<std::size_t> resolve_variant(const std::vector<std::string>& names, const std::string& text) {
  // Numbers count from 1 and win over names: with three variants "2" gives index 1 even if another
  // variant is called "2". A number out of range, such as "7", is still tried as a name.
  if (const auto n = variant_number(text); n && *n >= 1 && *n <= names.size()) return *n - 1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  // A second pass, so an exact match further down the list beats a caseless one before it.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (ascii_caseless(names[i], text)) return i;
  }
  return std::nullopt;
}

float whole(float v) { return std::round(v); }  // halves away from zero

// The callers copy s.collapsed before changing it; comparing afterwards avoids calling the save
// hook when nothing changed.
void save_groups_if_changed(LiveSession& s, const std::vector<std::string>& before) {
  if (s.collapsed != before && s.save_groups) s.save_groups(saved_groups(s));
}

void leave_staged(LiveSession& s, el::StateRef app) {
  if (s.leave_hook && s.staged) s.leave_hook(s.staged->state->ref(), app);
}

void close(LiveSession& s, el::StateRef app) {
  // Must come before s.staged is reset, since the hook is handed the staged state.
  leave_staged(s, app);
  s.is_open = false;
  s.cursor_group.reset();
  s.record.focus_area = runtime::playground::FocusArea::Elsewhere;
  s.record.filter = el::EditState();
  // Variants and story states are dropped but s.selected stays, so reopening without a name shows
  // the same story, built anew in its first variant.
  std::fill(s.selected_variant.begin(), s.selected_variant.end(), 0);
  s.staged.reset();
  for (StoryState& state : s.states) state.reset();
}

void open(LiveSession& s, const std::string& name, el::StateRef app) {
  const std::optional<std::size_t> found =
      name.empty() ? std::nullopt : find_story(s, name, s.order);
  if (s.is_open) {
    if (found) {
      select_story(s, *found);
      stage_story(s, *found, app);
    }
    // An unknown or empty name leaves an already open playground as it is.
    return;
  }
  // Set before stage_story(), or fire_trigger() would return early and the replay trigger would be
  // lost.
  s.is_open = true;
  if (found) {
    select_story(s, *found);
  } else if (s.groups_collapsed_by_default) {
    // The selection does not change here; the call opens the groups above the selected story,
    // which would otherwise be hidden when groups start collapsed.
    select_story(s, s.selected);
  }
  stage_story(s, found.value_or(s.selected), app);
}

void set_collapsed(LiveSession& s, const std::string& path, std::uint64_t mode) {
  // While the filter holds text, collapse requests are dropped.
  if (!s.filter_blank()) return;
  const std::vector<std::string> before = s.collapsed;
  const bool present = std::find(s.collapsed.begin(), s.collapsed.end(), path) != s.collapsed.end();
  if (mode == 1 || (mode == 2 && !present)) {
    s.collapsed.push_back(path);
  } else if (mode == 0 || mode == 2) {
    std::erase(s.collapsed, path);
  }
  save_groups_if_changed(s, before);
  // The group just collapsed may contain the cursor.
  reveal_cursor(s);
}

void apply_one(LiveSession& s, const PlaygroundRequest& r, el::StateRef app) {
  const std::size_t current = s.selected;
  switch (r.kind) {
    case Kind::Open:
      return open(s, r.entry, app);
    case Kind::OpenAt: {
      // The entry carries the story's name, then a line feed and the variant when one was asked.
      const std::size_t cut = r.entry.find('\n');
      // "Card\nDark" is cut at 4 into "Card" and "Dark". Without a line feed cut is npos, so
      // substr() takes the whole entry and variant stays empty.
      const std::string name = r.entry.substr(0, cut);
      std::optional<std::string> variant;
      if (cut != std::string::npos) variant = r.entry.substr(cut + 1);
      // A refusal is only printed. The open() below still runs, so a known story with an unknown
      // variant opens in the variant it already had.
      if (auto checked = open_at(s, name.empty() ? std::nullopt : std::optional(name), variant); !checked) {
        std::fprintf(stderr, "kelp: Tx::open_playground_at: %s\n", checked.error().c_str());
      }
      return open(s, name, app);
    }
    case Kind::Close:
      return close(s, app);
    case Kind::Toggle:
      if (s.is_open) return close(s, app);
      s.is_open = true;
      if (s.groups_collapsed_by_default) select_story(s, current);
      return stage_story(s, current, app);
    case Kind::Select:
      // Checked here because stage_story() would clamp the index to the last story instead of
      // ignoring it.
      if (r.value >= s.story_count()) return;
      select_story(s, r.value);
      return stage_story(s, r.value, app);
    case Kind::Restage:
      if (s.is_scene(current)) return stage_story(s, current, app);
      if (const RegisteredStory* st = s.registered(current); st != nullptr && st->story->stateful()) {
        // stage_story() keeps a state that already exists, so the slot has to be emptied for the
        // story to start over. Scenes are rebuilt on each staging and need no reset.
        s.states[current - s.scenes.size()].reset();
        stage_story(s, current, app);
      }
      return;
    case Kind::RunLeaveHook:
      return leave_staged(s, app);
    case Kind::SetVariant:
      // A story without variants has a count of 0, so this refuses every value for it.
      if (r.value >= variant_count(s, current)) return;
      s.selected_variant[current] = r.value;
      if (!s.is_scene(current)) s.states[current - s.scenes.size()].reset();
      return stage_story(s, current, app);
    case Kind::Fire:
      return fire_trigger(s, static_cast<char32_t>(r.value));
    case Kind::SetAppearance:
      s.appearance = static_cast<std::uint8_t>(r.value);
      return;
    case Kind::SetStageSize:
      s.stage_size = r.value;
      return;
    case Kind::SetReduceMotion:
      s.reduce_motion = static_cast<std::uint8_t>(r.value);
      return;
    case Kind::SetCursorGroup:
      // An empty entry means the cursor is on no group; cursor_group thus never holds an empty
      // path from here.
      if (r.entry.empty()) {
        s.cursor_group.reset();
      } else {
        s.cursor_group = r.entry;
      }
      return;
    case Kind::SetGroupCollapsed:
      return set_collapsed(s, r.entry, r.value);
  }
}

}  // namespace

std::size_t variant_count(const LiveSession& s, std::size_t index) { return variant_names(s, index).size(); }

// Checks the names and records the variant, but neither selects nor stages the story; that is left
// to a later open(). Without a name the variant is looked up in the selected story. On an error
// the session is unchanged.
std::expected<void, std::string> open_at(LiveSession& s, const std::optional<std::string>& name,
                                         const std::optional<std::string>& variant) {
  std::size_t index = s.selected;
  if (name) {
    const std::optional<std::size_t> found = find_story(s, *name, s.order);
    if (!found) return std::unexpected("no story " + *name + " in the playground; it has: " + joined(story_names(s, s.order)));
    index = *found;
  }
  if (!variant) return {};
  const std::vector<std::string> names = variant_names(s, index);
  const std::string& story = s.name_of(index);
  if (names.empty()) return std::unexpected(story + " has no variants");
  const std::optional<std::size_t> v = resolve_variant(names, *variant);
  if (!v) return std::unexpected("no variant " + *variant + " of " + story + "; it has: " + joined(names));
  s.selected_variant[index] = *v;
  // The old state was built with the previous variant; an empty slot makes the next staging build
  // one with the new choice.
  if (!s.is_scene(index)) s.states[index - s.scenes.size()].reset();
  return {};
}

// Zero, negative and non-finite values leave the current width alone; others are clamped, then
// rounded. A sidebar of 600 becomes 520 and one of 200.5 becomes 201.
void take_widths(LiveSession& s, float sidebar, float side) {
  if (std::isfinite(sidebar) && sidebar > 0) s.record.sidebar_width = whole(std::clamp(sidebar, 150.0f, 520.0f));
  if (std::isfinite(side) && side > 0) s.record.side_width = whole(std::clamp(side, 180.0f, 560.0f));
}

bool apply_requests(LiveSession& s, el::StateRef app, double frame_time) {
  s.time = frame_time;
  // The exchange empties the hook, so it runs on the first call only. It comes before the queue so
  // that requests change, and save, the restored groups rather than the initial ones.
  if (auto load = std::exchange(s.load_groups, nullptr)) restore_groups(s, load());
  if (auto load = std::exchange(s.load_widths, nullptr)) {
    const auto [a, b] = load();
    take_widths(s, a, b);
  }
  // Taken out of the session first: a request added while these run goes into the fresh queue and
  // waits for the next call, without disturbing this loop.
  const std::vector<PlaygroundRequest> queue = std::exchange(s.requests, {});
  for (const PlaygroundRequest& r : queue) apply_one(s, r, app);
  reveal_cursor(s);
  s.sync_record();
  return !queue.empty();
}

void select_story(LiveSession& s, std::size_t index) {
  s.cursor_group.reset();
  if (index >= s.story_count()) return;
  const std::vector<std::string> before = s.collapsed;
  // Opens the groups above the story; otherwise reveal_cursor() would put the cursor on a
  // collapsed group instead of on the story.
  for (const std::string_view p : tree::ancestors(group_of(s, index))) std::erase(s.collapsed, p);
  save_groups_if_changed(s, before);
}

namespace {

// Motion a story's state starts while it is built starts at the session's
// time, as if the state had been made in the frame that stages it.
kelp_motion::AnimationClockScope staging_clock(const LiveSession& s) {
  return kelp_motion::AnimationClockScope({.time = s.time, .step = 1.0 / 60.0});
}

// The selected scene's state: a fresh application state set up as the scene,
// then changed by its chosen variant. The thread's clock is back before the
// scene's triggers run.
StagedScene build_scene(const LiveSession& s, el::StateRef app) {
  const kelp_motion::AnimationClockScope clock = staging_clock(s);
  StagedScene staged;
  staged.state = s.state_from_current ? s.state_from_current(app) : s.initial_state();
  s.scenes[s.selected].set(staged.state->ref());
  std::size_t n = 0;
  for (const SceneVariant& v : s.scene_variants) {
    if (v.at != s.selected) continue;
    // scene_variants mixes the variants of all scenes, so n counts only those of this one. With
    // variants at scenes 0, 1, 1 and choice 1 of scene 1, the third entry is applied. A scene
    // without variants stays as set() left it.
    if (n++ == s.selected_variant[s.selected]) {
      v.apply(staged.state->ref());
      break;
    }
  }
  return staged;
}

}  // namespace

void stage_story(LiveSession& s, std::size_t index, el::StateRef app) {
  leave_staged(s, app);
  // Still uses the old s.selected, so both leave steps must stay above the assignment below.
  if (runtime::AppState* state = s.state_of(s.selected)) s.registered(s.selected)->story->leave(*state);
  const std::size_t total = s.story_count();
  s.selected = total == 0 ? 0 : std::min(index, total - 1);
  s.staged.reset();
  // Goes up on every call, even when the same story is staged again or there is none.
  ++s.stage_generation;
  if (total == 0) return;
  if (s.is_scene(s.selected)) {
    s.staged = build_scene(s, app);
    fire_trigger(s, kReplayKey);
    return;
  }
  const RegisteredStory* r = s.registered(s.selected);
  StoryState& slot = s.states[s.selected - s.scenes.size()];
  // A state that already exists is kept as the user left it, and the replay trigger is not fired
  // again.
  if (!r->story->stateful() || slot) return;
  {
    // The block ends the clock scope before fire_trigger() runs.
    const kelp_motion::AnimationClockScope clock = staging_clock(s);
    slot = r->story->make_state(app, s.selected_variant[s.selected]);
  }
  fire_trigger(s, kReplayKey);
}

void fire_trigger(LiveSession& s, char32_t key) {
  if (!s.is_open) return;
  if (s.staged) {
    // Only the first trigger matching both scene and key is used. It is put on the schedule with
    // the session's time rather than run here.
    for (const Trigger& t : s.triggers) {
      if (t.at != s.selected || t.key != key) continue;
      // The copied pointer goes into the closure, which keeps the action alive even if s.triggers
      // changes before the schedule runs.
      const std::shared_ptr<const StageAction> action = t.action;
      s.staged->schedule.push_back({.time = s.time, .action = [action](StateRef st, StageCx& cx, double at) {
                                      (*action)(st, cx, at);
                                    }});
      return;
    }
    return;
  }
  if (runtime::AppState* state = s.state_of(s.selected)) s.registered(s.selected)->story->trigger(*state, key, s.time);
}

void reveal_cursor(LiveSession& s) {
  if (!s.is_open || !s.filter_blank()) return;
  const auto first_collapsed = [&](std::vector<std::string_view> paths) -> std::optional<std::string> {
    for (const std::string_view p : paths) {
      // Returns a copy because the views may point into cursor_group, which the caller then
      // overwrites.
      if (is_collapsed(s, p)) return std::string(p);
    }
    return std::nullopt;
  };
  if (s.cursor_group) {
    std::vector<std::string_view> above = tree::path_prefixes(*s.cursor_group);
    // Drops the group itself, leaving those above it: a collapsed group still shows its own row,
    // and only a collapsed parent hides it. With the cursor on A/B/C and A/B collapsed, the cursor
    // moves to A/B.
    above.pop_back();
    if (auto p = first_collapsed(above)) s.cursor_group = std::move(p);
    return;
  }
  if (s.selected >= s.story_count()) return;
  // For a story every enclosing group counts, its own included. Only the cursor moves; the story
  // stays selected and staged.
  if (auto p = first_collapsed(tree::path_prefixes(group_of(s, s.selected)))) s.cursor_group = std::move(p);
}

}  // namespace kelp::playground::live
