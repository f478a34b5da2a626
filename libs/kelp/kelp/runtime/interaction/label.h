#pragma once
// The label of an interaction: which surface of the window it happened on,
// which element received it, what kind of input it was and how much it
// matters when several events make one interaction (a press outranks the
// hover that came before it). Telemetry groups and exports interactions by
// these names ("kelp.route", "kelp.control", "kelp.action").

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/interaction/names.h"

namespace kelp::runtime::interaction {

// Where the element an event targets is found.
enum class TargetSource : std::uint8_t {
  None,         // no element: the window as a whole
  Focused,      // the focused element
  EventPath,    // the key path the event carries
  FirstTarget,  // the first of the event's wheel or gesture targets
};

// How much an interaction's action matters; ordered, the later ones more.
enum class ActionPriority : std::uint8_t {
  None,        // no action yet
  Pointer,     // pointer movement and hover
  Continuous,  // continuous input: drags, wheels, gestures
  Discrete,    // discrete actions: presses, keys, drops
};

struct ActionSpec {
  std::string_view action;
  ActionPriority priority = ActionPriority::None;
  TargetSource target = TargetSource::None;
};

// The action of an event kind; none for kinds that are dispatched
// without a label (layout changes among them). Key kinds say "key" here;
// `label_event` makes it "key_edit" for a focused text input.
std::optional<ActionSpec> action_of_kind(EventKind kind);

struct InteractionLabel {
  // The surface the element lies on, last three named segments ("root"
  // without one), with "+modal:" and the open modal layer's name.
  names::Name route;
  // The element's path, last four named segments ("window" without one).
  names::Name control;
  std::string_view action;
  ActionPriority priority = ActionPriority::None;
};

// One interaction keeps one label: a later event's label replaces it only
// when it matters more (a press after a hover; not a second press).
inline bool replaces(const InteractionLabel& later, const InteractionLabel& current) {
  return later.priority > current.priority;
}

// What labelling reads of the runtime.
struct LabelScope {
  const commit::FlatList& nodes;
  const std::optional<std::string>& focused_key;
  std::optional<std::uint32_t> modal_root;  // root of the active modal layer
  float window_width = 0, window_height = 0;
  // The node of an exact key path (the runtime's key-path map).
  std::function<std::optional<std::uint32_t>(std::string_view)> find;
};

// The surface of `path`: from its node upward, the first keyed node covering
// at least half the window (and at least 1 square point).
std::optional<std::uint32_t> surface_of(const LabelScope& scope, std::string_view path);

// The label of an event of `kind` whose event-carried target is `event_path`
// (or whose first wheel target is, for the wheel and gesture kinds).
std::optional<InteractionLabel> label_event(EventKind kind, std::optional<std::string_view> event_path,
                                            const LabelScope& scope, names::NameInterner& names);

}  // namespace kelp::runtime::interaction
