/*
 * Turns an input event into the label that telemetry groups it by. A constant table gives each
 * labelled kind its action, its priority and the place to look for its target. label_event
 * resolves that target to a key path, climbs from its node to the surface it lies on, and has the
 * interner shorten both paths into names. A kind without a row gets no label.
 */
#include "kelp/runtime/interaction/label.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"

namespace kelp::runtime::interaction {
namespace {

using enum TargetSource;
constexpr ActionPriority Pointer = ActionPriority::Pointer, Continuous = ActionPriority::Continuous,
                         Discrete = ActionPriority::Discrete;

struct KindRow {
  EventKind kind;
  ActionSpec spec;
};

constexpr std::array kKinds = {
    KindRow{EventKind::key_press, {"key", Discrete, Focused}},
    KindRow{EventKind::key, {"key", Discrete, Focused}},
    KindRow{EventKind::dismiss, {"dismiss", Discrete, EventPath}},
    KindRow{EventKind::pointer_move, {"on_pointer_move", Pointer, EventPath}},
    KindRow{EventKind::hover, {"on_hover", Pointer, EventPath}},
    KindRow{EventKind::hover_change, {"on_hover_change", Pointer, EventPath}},
    KindRow{EventKind::press, {"on_press", Discrete, EventPath}},
    KindRow{EventKind::double_press, {"on_double_press", Discrete, EventPath}},
    KindRow{EventKind::held_press, {"on_held_press", Discrete, EventPath}},
    KindRow{EventKind::link, {"on_link", Discrete, EventPath}},
    KindRow{EventKind::link_secondary, {"on_link_secondary", Discrete, EventPath}},
    KindRow{EventKind::secondary_press, {"on_secondary_press", Discrete, EventPath}},
    KindRow{EventKind::drag, {"on_drag", Continuous, EventPath}},
    KindRow{EventKind::drag_repeat, {"on_drag", Continuous, EventPath}},
    KindRow{EventKind::drag_start, {"on_drag_start", Continuous, EventPath}},
    KindRow{EventKind::drag_end, {"on_drag_end", Continuous, EventPath}},
    KindRow{EventKind::file_drop, {"on_drop_files", Discrete, None}},
    KindRow{EventKind::wheel, {"on_wheel", Continuous, FirstTarget}},
    KindRow{EventKind::gesture, {"gesture", Continuous, FirstTarget}},
    KindRow{EventKind::focus_lost, {"key_edit", Discrete, Focused}},
    KindRow{EventKind::payload, {"paste", Discrete, Focused}},
};

// Paste and focus-lost rows also aim at the focused element but are not key kinds, so their action
// names stay as the table has them.
bool key_kind(EventKind kind) { return kind == EventKind::key_press || kind == EventKind::key; }

}  // namespace

std::optional<ActionSpec> action_of_kind(EventKind kind) {
  const auto row = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindRow& r) { return r.kind == kind; });
  if (row == kKinds.end()) return std::nullopt;
  return row->spec;
}

std::optional<std::uint32_t> surface_of(const LabelScope& scope, std::string_view path) {
  const std::optional<std::uint32_t> found = scope.find(path);
  // An index past the node list counts as not found, while a bad parent index met during the climb
  // below is fatal.
  if (!found || *found >= scope.nodes.size()) return std::nullopt;
  // A 400 x 300 window asks for 60000 square points. The floor of 1 keeps nodes without area from
  // matching when the window itself has none.
  const float least = std::max(scope.window_width * scope.window_height * 0.5f, 1.0f);
  for (std::optional<std::uint32_t> at = found; at; at = scope.nodes[*at].parent) {
    if (*at >= scope.nodes.size()) base::fatal("flat node parent outside the node list");
    const commit::FlatNode& n = scope.nodes[*at];
    if (n.key && n.width() * n.height() >= least) return at;
  }
  return std::nullopt;
}

std::optional<InteractionLabel> label_event(EventKind kind, std::optional<std::string_view> event_path,
                                            const LabelScope& scope, names::NameInterner& names) {
  const std::optional<ActionSpec> spec = action_of_kind(kind);
  if (!spec) return std::nullopt;
  std::string_view action = spec->action;
  std::optional<std::string_view> target;
  switch (spec->target) {
    case None:
      break;
    case Focused:
      // The target is a view into the scope's string, so that string must outlive this call.
      if (scope.focused_key) target = *scope.focused_key;
      break;
    case EventPath:
    case FirstTarget:
      target = event_path;
      break;
  }
  if (key_kind(kind) && target) {
    // A path that matches no node keeps the plain "key" action.
    const std::optional<std::uint32_t> focused = commit::index_of_path(scope.nodes, *target);
    if (focused && scope.nodes[*focused].edit) action = "key_edit";
  }

  std::optional<std::string_view> surface_path;
  if (target) {
    if (const std::optional<std::uint32_t> s = surface_of(scope, *target)) surface_path = scope.nodes[*s].key_path;
  }
  std::optional<std::string_view> modal_path;
  if (scope.modal_root && *scope.modal_root < scope.nodes.size()) modal_path = scope.nodes[*scope.modal_root].key_path;

  // The control name comes from the path's text alone, so a target whose node is gone still gets
  // its name, with "root" as its route. The action views a literal from the table and stays valid
  // after the scope is gone.
  return InteractionLabel{
      .route = names.control_name_arc(surface_path, modal_path),
      .control = target ? names.route_name(*target) : names.plain_name("window"),
      .action = action,
      .priority = spec->priority,
  };
}

}  // namespace kelp::runtime::interaction
