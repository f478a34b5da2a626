/*
 * Builds a test session from plain names: each scene becomes a setter on the Model state, each
 * story name a story that keeps the base class defaults, and make_session gets both.
 */
#include "kelp/playground/testing/sessions.h"

namespace kelp::playground::testing {
namespace {

class PlainStory final : public Story {};

}  // namespace

StoryState StatefulStory::make_state(StateRef, std::uint64_t variant) const {
  ++made;
  return runtime::app_state(Model{.scene = "story", .variant = static_cast<int>(variant)});
}

std::unique_ptr<runtime::AppState> model_state() { return runtime::app_state(Model{}); }

std::unique_ptr<LiveSession> session(Declared d, std::optional<std::optional<std::string>> playground,
                                     std::optional<std::string> variant) {
  AppSide app{.initial_state = model_state};
  for (std::string& name : d.scenes) {
    // The setter holds its own copy of the name, as d is gone once this function returns. Its
    // count in staged shows how often a scene was set.
    app.scenes.push_back({.name = name, .set = [name](StateRef s) {
                            s.as<Model>().scene = name;
                            ++s.as<Model>().staged;
                          }});
  }
  for (std::string& name : d.stories) d.spec.stories.push_back({.name = name, .story = std::make_shared<PlainStory>()});
  // Widths and groups of their own, so that no test reaches the preferences file.
  if (!d.spec.load_widths) d.spec.load_widths = [] { return std::pair{200.0f, 264.0f}; };
  // Left alone when the test gives either hook, so a spec with only load_groups keeps save_groups
  // unset.
  if (!d.spec.load_groups && !d.spec.save_groups) d.spec.save_groups = [](const std::vector<std::string>&) {};
  auto made = make_session(d.spec, std::move(app),
                           {.playground = std::move(playground), .variant = std::move(variant), .interactive = true});
  // An empty result and a null session both reach the caller as nullptr.
  if (!made || !*made) return nullptr;
  return std::move(*made);
}

}  // namespace kelp::playground::testing
