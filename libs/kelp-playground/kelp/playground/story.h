#pragma once
// What an application declares to its playground: registered stories with
// their operations, and the triggers, side columns, stage options, stage sizes
// and variants of its scenes, which name their scene by text.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/el/key.h"
#include "kelp/el/states.h"
#include "kelp/runtime/app_state.h"
#include "kelp/runtime/tx.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::playground {

using el::El;
using el::StateRef;

// A story's own state, type-erased; the story knows its type.
using StoryState = std::unique_ptr<runtime::AppState>;

// A trigger as the side column lists it: its key and label.
struct TriggerItem {
  char32_t key = 0;
  std::string label;
  bool operator==(const TriggerItem&) const = default;
};

// What a story's view is built for: the stage's appearance and motion.
struct StoryCx {
  bool dark = false;
  bool reduce_motion = false;
};

// How the stage frames a story.
enum class StageOption : std::uint8_t { Framed = 0, Padded = 1, Fill = 2 };

struct Size {
  float width = 0, height = 0;
};

// A story registered with the playground. A stateless story draws from the
// application's state; a stateful one keeps a state of its own and may have
// variants and triggers.
class Story {
 public:
  virtual ~Story() = default;
  virtual bool stateful() const { return false; }
  // Stateless stories.
  virtual El view(StateRef /*app*/, const StoryCx& /*cx*/) const { return El(); }
  // Stateful stories.
  virtual StoryState make_state(StateRef /*app*/, std::uint64_t /*variant*/) const { return nullptr; }
  virtual std::vector<std::string> variants() const { return {}; }
  virtual El state_view(runtime::AppState& /*state*/, const StoryCx& /*cx*/) const { return El(); }
  virtual std::optional<El> side_view(runtime::AppState& /*state*/, bool /*slot_focused*/) const { return std::nullopt; }
  virtual bool takes_keys() const { return false; }
  virtual std::optional<Size> natural_size() const { return std::nullopt; }
  virtual StageOption stage_option() const { return StageOption::Framed; }
  virtual std::vector<TriggerItem> trigger_keys(runtime::AppState& /*state*/) const { return {}; }
  virtual void trigger(runtime::AppState& /*state*/, char32_t /*key*/, double /*time*/) const {}
  virtual void leave(runtime::AppState& /*state*/) const {}
  // A key while the story's side controls hold the focus; true when taken.
  virtual bool key(runtime::AppState& /*state*/, const el::KeyEvent& /*event*/, runtime::Tx& /*tx*/) const {
    return false;
  }
  // The per-frame update; true when it changed something. Keys it appends to
  // `key_queue` are pressed on the story after the step.
  virtual bool frame(runtime::AppState& /*state*/, runtime::Tx& /*tx*/, std::vector<el::KeyEvent>& /*key_queue*/,
                     double /*time*/) const {
    return false;
  }
  virtual bool wants_frames() const { return false; }
};

struct RegisteredStory {
  std::string name;
  std::shared_ptr<const Story> story;
};

// What a staged scene's actions get: the step's requests and schedule.
struct StageCx;
using StageAction = std::function<void(StateRef state, StageCx& cx, double time)>;

struct Trigger {
  std::string scene;
  std::size_t at = 0;  // the scene's index, resolved at launch
  std::string label;
  std::shared_ptr<const StageAction> action;
  char32_t key = 0;
  std::uint32_t extra = 0;  // stored with the key, never read here
};

enum class SideKind : std::uint8_t {
  Scene = 0,          // content(scene state)
  SceneAndApp = 1,    // content(scene state, app state)
  TakesKeys = 2,      // content(scene state, slot focused); takes the keyboard
};

struct SideColumn {
  std::string scene;
  std::size_t at = 0;  // the scene's index, resolved at launch
  SideKind kind = SideKind::Scene;
  std::function<std::optional<El>(StateRef scene, StateRef app, bool slot_focused)> content;
  // A column that takes the keyboard: a key while it holds the focus, given
  // the staged scene's state; true when taken.
  std::function<bool(StateRef scene, const el::KeyEvent& event, runtime::Tx& tx)> key;
};

struct SceneStageOption {
  std::string scene;
  std::size_t at = 0;  // the scene's index, resolved at launch
  StageOption option = StageOption::Framed;
};

struct StageSize {
  std::string label;
  float width = 0, height = 0;
};

struct SceneVariant {
  std::string scene;
  std::size_t at = 0;  // the scene's index, resolved at launch
  std::string name;
  std::function<void(StateRef)> apply;
};

// The shortcut that opens and closes the playground.
struct OpenShortcut {
  shortcuts::keys::Shortcut shortcut;
  bool disabled = false;
};

struct PlaygroundSpec {
  std::vector<RegisteredStory> stories;
  std::vector<Trigger> triggers;
  std::vector<SideColumn> side_columns;
  std::vector<SceneStageOption> stage_options;
  std::vector<StageSize> stage_sizes;
  std::vector<SceneVariant> scene_variants;
  std::vector<std::string> group_order;  // top-level groups shown first, in this order
  std::function<std::vector<std::string>()> load_groups;
  std::function<void(const std::vector<std::string>&)> save_groups;
  bool groups_collapsed_by_default = false;
  std::function<bool(const std::string&)> scene_filter;  // false: the scene is not listed
  // A state built from the running application's, used to stage scenes.
  std::function<std::unique_ptr<runtime::AppState>(StateRef app)> state_from_current;
  std::function<void(StateRef staged, StateRef app)> leave_hook;
  std::function<bool(StateRef)> keys_first;
  std::function<std::uint8_t(StateRef app)> appearance_override;
  // The two column widths: none of either uses the preferences file.
  std::function<std::pair<float, float>()> load_widths;
  std::function<void(float sidebar, float side)> save_widths;
  std::optional<OpenShortcut> open_shortcut;
  bool closed_bar = false;
  bool enabled = true;
};

}  // namespace kelp::playground
