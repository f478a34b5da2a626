/*
 * Makes the two things a run of a window starts from: the application's state, optionally moved to
 * a named scene, and the runtime that takes ownership of it. The spec is only read, so one spec
 * can serve several calls.
 */
#include <string>
#include <utility>

#include "kelp/app/app.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/text/text_cx.h"
#include "kelp/tooling/exit_with_message.h"

namespace kelp::app {
namespace {

// Joins the names for the error message: scenes "a" and "b" give "a, b".
std::string scene_names(const std::vector<Scene>& scenes) {
  std::string out;
  for (const Scene& s : scenes) out += (out.empty() ? "" : ", ") + s.name;
  return out;
}

// Names must match exactly, and the first match wins when two scenes share one. Falling out of the
// loop means nothing matched, and the process ends there.
void apply_scene(const std::vector<Scene>& scenes, runtime::AppState& state, const std::string& name) {
  for (const Scene& s : scenes) {
    if (s.name != name) continue;
    s.set(state.ref());
    return;
  }
  tooling::exit_with_message("no scene " + name + "; scenes: " + scene_names(scenes));
}

}  // namespace

std::unique_ptr<runtime::AppState> App::build_state(const AppSpec& spec, const std::optional<std::string>& scene) {
  // The spec must have initial_state set, since calling an empty std::function throws.
  std::unique_ptr<runtime::AppState> state = spec.initial_state();
  if (scene) apply_scene(spec.scenes, *state, *scene);
  return state;
}

std::unique_ptr<runtime::Runtime> App::create_runtime(const AppSpec& spec, std::unique_ptr<runtime::AppState> state,
                                                      bool dark, float width, float height, float scale) {
  auto rt = std::make_unique<runtime::Runtime>(
      runtime::WindowDescription{.title = spec.title, .transparent = false}, spec.view, std::move(state), dark,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, spec.sans_family, spec.mono_family),
      width, height, scale, runtime::paint::window_services());
  // The declared mode is the text's from the start, before any handler runs,
  // so a handler's request of a turn before the first frame holds over it; a
  // window's host writes the same.
  rt->text_render_mode = spec.text_render_mode.value_or(runtime::kDefaultTextRenderMode);
  // Comes after the field is set, as the runtime is all this call receives.
  runtime::apply_text_render_mode(*rt);
  if (spec.geometry.fit_to_content) runtime::fit_height_to_content(*rt);
  return rt;
}

}  // namespace kelp::app
