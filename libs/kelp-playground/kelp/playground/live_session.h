#pragma once
// The playground a window's runtime keeps from frame to frame: the story list
// in display order, the selection and what is staged, the filter and the
// column widths, and the requests handlers queued. Made at launch; changed
// by the requests it applies at each commit and by the few handlers that
// write it in place (the widths, the filter and the keyboard bookkeeping).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/playground/story.h"
#include "kelp/runtime/playground_live.h"
#include "kelp/runtime/root_view.h"
#include "kelp/runtime/runtime.h"

namespace kelp::playground {

inline constexpr float kDefaultSidebarWidth = 200;
inline constexpr float kDefaultSideWidth = 264;

struct ScheduledAction {
  double time = 0;
  StageAction action;
};

// A scene on the stage: a private copy of the application's state and the
// actions waiting to run on it.
struct StagedScene {
  std::unique_ptr<runtime::AppState> state;
  std::vector<ScheduledAction> schedule;
};

struct StageCx {
  runtime::Tx& tx;
  std::vector<ScheduledAction>& schedule;
  std::vector<el::KeyEvent>& key_queue;
  // Adds an action; one whose time is not a number could never run and is dropped.
  void schedule_at(double time, StageAction action);
};

// One declared scene: its name and how it turns a fresh state into its own.
struct SceneEntry {
  std::string name;
  std::function<void(StateRef)> set;
};

// The application's side of a launch: its scenes and state factory.
struct AppSide {
  std::vector<SceneEntry> scenes;
  std::function<std::unique_ptr<runtime::AppState>()> initial_state;
  runtime::RootView view;
};

class LiveSession final : public runtime::PlaygroundLive {
 public:
  // --- declaration, fixed after launch ---
  std::vector<SceneEntry> scenes;
  std::vector<RegisteredStory> stories;
  std::vector<Trigger> triggers;
  std::vector<SideColumn> side_columns;
  std::vector<SceneStageOption> stage_options;
  std::vector<SceneVariant> scene_variants;
  std::vector<StageSize> stage_sizes;
  std::vector<std::size_t> order;  // display order of the listed stories
  std::function<std::vector<std::string>()> load_groups;  // taken by the first apply
  std::function<void(const std::vector<std::string>&)> save_groups;
  bool groups_collapsed_by_default = false;
  std::function<std::unique_ptr<runtime::AppState>()> initial_state;
  std::function<std::unique_ptr<runtime::AppState>(StateRef)> state_from_current;
  std::function<void(StateRef, StateRef)> leave_hook;
  std::function<bool(StateRef)> keys_first_test;
  std::function<std::uint8_t(StateRef)> appearance_override;
  std::function<std::pair<float, float>()> load_widths;  // taken by the next apply
  std::optional<OpenShortcut> open_shortcut;
  bool closed_bar = false;
  runtime::RootView app_view;
  // The application's per-frame tick, run on a staged scene's state too.
  runtime::Tick app_tick;

  // --- running ---
  std::vector<std::uint64_t> selected_variant;  // one per story index
  std::vector<std::string> collapsed;
  std::vector<StoryState> states;  // one per registered story
  std::vector<runtime::PlaygroundRequest> requests;
  std::vector<el::KeyEvent> key_queue;
  std::uint64_t delivered_keys = 0;
  std::size_t selected = 0;
  std::optional<std::string> cursor_group;
  std::optional<StagedScene> staged;
  std::uint64_t stage_size = 0;
  double time = 0;
  std::uint32_t stage_generation = 0;
  bool is_open = false;
  std::uint8_t reduce_motion = 0;
  std::uint8_t appearance = 2;  // 0 light, 1 dark, 2 the window's

  std::size_t story_count() const { return scenes.size() + stories.size(); }
  bool is_scene(std::size_t index) const { return index < scenes.size(); }
  // The registered story at a story index; none for a scene or past the end.
  const RegisteredStory* registered(std::size_t index) const;
  const std::string& name_of(std::size_t index) const;
  bool filter_blank() const;
  // The story's state, when it is a stateful registered story that has one.
  runtime::AppState* state_of(std::size_t index) const;
  // Keeps the record the runtime reads (focus, handler states) in step.
  void sync_record();

  // --- what the runtime asks ---
  bool open() const override { return is_open; }
  bool tick(runtime::Runtime& rt, runtime::Tx& tx, double clock, std::vector<el::KeyEvent>& keys) override;
  void take_requests(std::vector<runtime::PlaygroundRequest> queued) override;
  runtime::playground::KeyOutcome handle_key(const el::KeyEvent& event, runtime::playground::FocusArea area) override;
  bool story_key(const el::KeyEvent& event, runtime::Tx& tx) override;
  bool key_gate(el::StateRef app) override;
  std::optional<el::StateRef> projected_state() override;
  std::optional<std::size_t> first_visible_story() override;
  std::optional<std::size_t> story_to_open() override;
  bool wants_frames() const override;
  bool has_requests() const override { return !requests.empty(); }
  std::vector<runtime::PlaygroundRequestKind> request_kinds() const override;
  bool apply_requests(el::StateRef app, double frame_time) override;
};

}  // namespace kelp::playground
