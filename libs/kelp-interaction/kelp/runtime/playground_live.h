#pragma once
// The staged playground as a window sees it: the runtime ticks it, the key
// paths ask it first, and the handler states come from its record while a
// story is staged.

#include <optional>
#include <string>
#include <vector>

#include "kelp/el/key.h"
#include "kelp/el/states.h"
#include "kelp/runtime/playground/key_outcome.h"
#include "kelp/runtime/playground/live.h"
#include "kelp/runtime/tx.h"

namespace kelp::runtime {

class Runtime;

// The staged playground inside a runtime (filled in by the playground).
class PlaygroundLive {
 public:
  virtual ~PlaygroundLive() = default;
  virtual bool open() const = 0;
  // The stage's turn in a frame: due actions and the application's tick on a
  // staged scene, or a story's own frame step; true when it changed. The keys
  // they pressed on the story are moved to `keys`, for the runtime to queue
  // as key events bound for the story.
  virtual bool tick(Runtime& rt, Tx& tx, double clock, std::vector<el::KeyEvent>& keys) = 0;
  virtual void take_requests(std::vector<PlaygroundRequest> requests) = 0;
  // Whether the staged story asks for frames (a tick or actions waiting on a
  // staged scene, or a story that wants them).
  virtual bool wants_frames() const { return false; }
  // The commit's playground step: whether requests wait, their kinds, and
  // applying them to the application's state (true when any was applied).
  virtual bool has_requests() const { return false; }
  virtual std::vector<PlaygroundRequestKind> request_kinds() const { return {}; }
  virtual bool apply_requests(el::StateRef /*app*/, double /*frame_time*/) { return false; }

  // --- keys; a playground without them takes none ---
  // The playground's key handler, given the key and where the focus is; it changes nothing itself.
  virtual playground::KeyOutcome handle_key(const el::KeyEvent&, playground::FocusArea) {
    return playground::KeyOutcome{playground::Pass{}};
  }
  // The selected story's key handler, for keys in the story's slots.
  virtual bool story_key(const el::KeyEvent&, Tx&) { return false; }
  // The window's key handler gets the story's keys while the gate holds,
  // with the state the playground projects for the story, else `app`'s; the
  // gate's test reads that state too.
  virtual bool key_gate(el::StateRef /*app*/) { return false; }
  virtual std::optional<el::StateRef> projected_state() { return std::nullopt; }
  // The first story the filter passes; the one Enter opens (none while the
  // selected story still passes the filter).
  virtual std::optional<std::size_t> first_visible_story() { return std::nullopt; }
  virtual std::optional<std::size_t> story_to_open() { return std::nullopt; }

  // What the runtime reads and writes of the playground: focus and handler states.
  playground::LivePlayground record;
  // The motion time scale the stages run at: the window's as the playground
  // opened, given back to the window at every change of story, so a story's
  // slowed motion does not reach the next one.
  float time_scale = 1.0f;
};

}  // namespace kelp::runtime
