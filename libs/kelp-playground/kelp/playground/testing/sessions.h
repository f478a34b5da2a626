#pragma once
// Sessions for the playground's tests: scenes over a small application state
// and registered stories given by name.

#include <memory>
#include <string>
#include <vector>

#include "kelp/playground/launch.h"

namespace kelp::playground::testing {

struct Model {
  std::string scene;
  int variant = -1;
  int staged = 0;
  int ticks = 0;                  // frames the application's tick ran on this state
  std::vector<std::string> keys;  // keys the window's key handler heard with this state
};

// A story that keeps a state of its own, with the given variants.
class StatefulStory final : public Story {
 public:
  explicit StatefulStory(std::vector<std::string> variants) : variants_(std::move(variants)) {}
  bool stateful() const override { return true; }
  StoryState make_state(StateRef, std::uint64_t variant) const override;
  std::vector<std::string> variants() const override { return variants_; }
  void trigger(runtime::AppState&, char32_t key, double) const override { triggered.push_back(key); }
  void leave(runtime::AppState&) const override { ++left; }
  mutable std::vector<char32_t> triggered;
  mutable int made = 0, left = 0;

 private:
  std::vector<std::string> variants_;
};

struct Declared {
  std::vector<std::string> scenes;
  std::vector<std::string> stories;  // stateless
  PlaygroundSpec spec;
};

// An opened (or, with `playground` unset, closed interactive) session.
std::unique_ptr<LiveSession> session(Declared d, std::optional<std::optional<std::string>> playground = std::nullopt,
                                     std::optional<std::string> variant = std::nullopt);
std::unique_ptr<runtime::AppState> model_state();

}  // namespace kelp::playground::testing
