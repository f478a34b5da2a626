/*
 * Turns an application's declaration into a LiveSession and then puts that session between the
 * runtime and the application's own view. Scenes are stored first, since triggers, side columns
 * and the other scene entries are resolved against them; the display order, the selection, the
 * column widths and a queued Open request follow. The record the runtime reads is synced last,
 * once the values it copies are settled. Installing hands the session to the runtime and keeps the
 * application's view and tick inside it.
 */
#include "kelp/playground/launch.h"

#include <cstdio>
#include <numeric>

#include "base/environment.h"
#include "kelp/playground/names.h"
#include "kelp/playground/prefs.h"
#include "kelp/playground/requests.h"
#include "kelp/playground/tree.h"
#include "kelp/playground/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::playground {
namespace {

// Entries naming a scene that does not exist are dropped with a line each.
template <class Entry>
std::vector<Entry> resolved(const LiveSession& s, std::vector<Entry> entries) {
  std::vector<Entry> kept;
  for (Entry& e : entries) {
    // The lookup is the lenient one, so an entry may name its scene by leaf label, in another case
    // or in folded form.
    const std::optional<std::size_t> at = scene_index(s, e.scene);
    if (!at) {
      std::fprintf(stderr, "kelp: the playground has a trigger, side column or stage for %s, which isn't one of AppSpec::scenes\n",
                   e.scene.c_str());
      continue;
    }
    // Later code compares this index with the selected story and does not look the name up again.
    e.at = *at;
    kept.push_back(std::move(e));
  }
  return kept;
}

// The filter is asked about scenes only; registered stories are listed whatever it says. With 2
// scenes, 3 stories and a filter that refuses scene 0, the result is 1, 2, 3, 4.
std::vector<std::size_t> listed(const LiveSession& s, const PlaygroundSpec& spec) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.story_count(); ++i) {
    if (s.is_scene(i) && spec.scene_filter && !spec.scene_filter(s.scenes[i].name)) continue;
    out.push_back(i);
  }
  return out;
}

// A save that fails is told once, so a full disk does not fill standard error
// at every drag.
std::function<void(float, float)> prefs_saver(std::string name) {
  // The flag is shared, so copies of the returned function still report only one failure between
  // them.
  return [name = std::move(name), told = std::make_shared<bool>(false)](float sidebar, float side) {
    auto saved = prefs::save_sidebar_widths(name, sidebar, side);
    // Only the message is held back after a failure; each later call still tries to save.
    if (saved || *told) return;
    *told = true;
    std::fprintf(stderr, "kelp: the playground's column widths were not saved: %s\n", saved.error().message().c_str());
  };
}

// The same for the list of groups that differ from how a group starts.
std::function<void(const std::vector<std::string>&)> groups_saver(std::string name) {
  return [name = std::move(name), told = std::make_shared<bool>(false)](const std::vector<std::string>& groups) {
    auto saved = prefs::save_groups(name, groups);
    if (saved || *told) return;
    *told = true;
    std::fprintf(stderr, "kelp: the playground's open and closed groups were not saved: %s\n",
                 saved.error().message().c_str());
  };
}

}  // namespace

// A null pointer inside the expected value means no playground and is not an error, so callers
// test for both. `app` is moved from.
std::expected<std::unique_ptr<LiveSession>, std::string> make_session(const PlaygroundSpec& spec, AppSide app,
                                                                      const LaunchOptions& options) {
  if (!spec.enabled) return nullptr;
  // An explicit request to open skips both the window test and the environment variable.
  if (!options.playground) {
    if (!options.interactive) return nullptr;
    // Only the exact text "0" turns it off; an unset variable or any other value goes on.
    if (base::environment_variable("KELP_PLAYGROUND") == std::optional<std::string_view>("0")) return nullptr;
  }
  auto s = std::make_unique<LiveSession>();
  s->scenes = std::move(app.scenes);
  s->initial_state = std::move(app.initial_state);
  s->app_view = std::move(app.view);
  s->stories = spec.stories;
  // Reads s->scenes, so it has to come after the scenes are moved in.
  s->triggers = resolved(*s, spec.triggers);
  s->side_columns = resolved(*s, spec.side_columns);
  s->stage_options = resolved(*s, spec.stage_options);
  s->scene_variants = resolved(*s, spec.scene_variants);
  s->stage_sizes = spec.stage_sizes;
  s->load_groups = spec.load_groups;
  s->save_groups = spec.save_groups;
  // An interactive run without hooks of its own keeps its groups in the
  // preferences file, beside the column widths.
  if (options.interactive && !spec.load_groups && !spec.save_groups) {
    // The name is captured by value because the hook outlives `options`.
    s->load_groups = [name = options.app_name] { return prefs::stored_groups(name); };
    s->save_groups = groups_saver(options.app_name);
  }
  s->groups_collapsed_by_default = spec.groups_collapsed_by_default;
  s->state_from_current = spec.state_from_current;
  s->leave_hook = spec.leave_hook;
  s->keys_first_test = spec.keys_first;
  s->appearance_override = spec.appearance_override;
  s->open_shortcut = spec.open_shortcut;
  s->closed_bar = spec.closed_bar;
  // The two lists count differently: with 2 scenes and 3 stories, `states` has 3 slots and
  // `selected_variant` has 5.
  s->states.resize(s->stories.size());
  s->selected_variant.assign(s->story_count(), 0);
  live::tree_order(*s, listed(*s, spec), 0, spec.group_order, s->order);
  s->selected = s->order.empty() ? 0 : s->order.front();
  if (s->groups_collapsed_by_default) s->collapsed = live::group_paths(*s);
  std::function<std::pair<float, float>()> load = spec.load_widths;
  s->record.save_widths = spec.save_widths;
  // Declaring either hook keeps the preferences file out entirely, so widths are not loaded from
  // one place and saved to another.
  if (options.interactive && !spec.load_widths && !spec.save_widths) {
    load = [name = options.app_name] { return prefs::sidebar_widths(name); };
    s->record.save_widths = prefs_saver(options.app_name);
  }
  if (load) {
    const auto [a, b] = load();
    live::take_widths(*s, a, b);
  }
  if (options.playground) {
    const std::optional<std::string>& name = *options.playground;
    // Checked before the request is queued; on an error the session is dropped and the caller gets
    // the text.
    if (auto checked = live::open_at(*s, name, options.variant); !checked) return std::unexpected(checked.error());
    s->requests.push_back({.kind = runtime::PlaygroundRequestKind::Open, .entry = name.value_or("")});
  }
  s->sync_record();
  return s;
}

// The runtime's view is saved before it is replaced; in the other order the playground's view
// would find itself as the application's. The new view holds a plain pointer to the session, which
// stays valid only while `rt` keeps it in playground_live.
void install(runtime::Runtime& rt, std::unique_ptr<LiveSession> session) {
  LiveSession* s = session.get();
  s->app_view = rt.root_view;
  s->app_tick = rt.tick;
  rt.playground_live = std::move(session);
  rt.needs_commit = true;
  rt.root_view = [&rt, s](el::StateRef app) { return live::view(*s, app, rt); };
}

}  // namespace kelp::playground
