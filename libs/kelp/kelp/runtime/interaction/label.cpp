#include "kelp/runtime/interaction/label.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"

namespace kelp::runtime::interaction {
namespace {

using enum TargetSource;

struct KindRow {
  std::uint8_t kind;
  ActionSpec spec;
};

constexpr std::array kKinds = {
    KindRow{1, {"key", 3, Focused}},
    KindRow{26, {"key", 3, Focused}},
    KindRow{4, {"dismiss", 3, EventPath}},
    KindRow{5, {"on_pointer_move", 1, EventPath}},
    KindRow{6, {"on_hover", 1, EventPath}},
    KindRow{7, {"on_hover_change", 1, EventPath}},
    KindRow{16, {"on_press", 3, EventPath}},
    KindRow{17, {"on_double_press", 3, EventPath}},
    KindRow{18, {"on_link", 3, EventPath}},
    KindRow{19, {"on_link_secondary", 3, EventPath}},
    KindRow{20, {"on_secondary_press", 3, EventPath}},
    KindRow{21, {"on_drag", 2, EventPath}},
    KindRow{22, {"on_drag", 2, EventPath}},
    KindRow{23, {"on_drag_start", 2, EventPath}},
    KindRow{24, {"on_drag_end", 2, EventPath}},
    KindRow{25, {"on_drop_files", 3, None}},
    KindRow{28, {"on_wheel", 2, FirstTarget}},
    KindRow{29, {"gesture", 2, FirstTarget}},
    KindRow{30, {"key_edit", 3, Focused}},
    KindRow{31, {"paste", 3, Focused}},
};

bool key_kind(std::uint8_t kind) { return kind == 1 || kind == 26; }

std::optional<std::uint32_t> first_with_path(const commit::FlatList& nodes, std::string_view path) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == path) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ActionSpec> action_of_kind(std::uint8_t kind) {
  const auto row = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindRow& r) { return r.kind == kind; });
  if (row == kKinds.end()) return std::nullopt;
  return row->spec;
}

std::optional<std::uint32_t> surface_of(const LabelScope& scope, std::string_view path) {
  const std::optional<std::uint32_t> found = scope.find(path);
  if (!found || *found >= scope.nodes.size()) return std::nullopt;
  const float least = std::max(scope.window_width * scope.window_height * 0.5f, 1.0f);
  for (std::optional<std::uint32_t> at = found; at; at = scope.nodes[*at].parent) {
    if (*at >= scope.nodes.size()) base::fatal("flat node parent outside the node list");
    const commit::FlatNode& n = scope.nodes[*at];
    if (n.key && n.width() * n.height() >= least) return at;
  }
  return std::nullopt;
}

std::optional<InteractionLabel> label_event(std::uint8_t kind, std::optional<std::string_view> event_path,
                                            const LabelScope& scope, names::NameInterner& names) {
  const std::optional<ActionSpec> spec = action_of_kind(kind);
  if (!spec) return std::nullopt;
  std::string_view action = spec->action;
  std::optional<std::string_view> target;
  switch (spec->target) {
    case None:
      break;
    case Focused:
      if (scope.focused_key) target = *scope.focused_key;
      break;
    case EventPath:
    case FirstTarget:
      target = event_path;
      break;
  }
  if (key_kind(kind) && target) {
    const std::optional<std::uint32_t> focused = first_with_path(scope.nodes, *target);
    if (focused && scope.nodes[*focused].edit) action = "key_edit";
  }

  std::optional<std::string_view> surface_path;
  if (target) {
    if (const std::optional<std::uint32_t> s = surface_of(scope, *target)) surface_path = scope.nodes[*s].key_path;
  }
  std::optional<std::string_view> modal_path;
  if (scope.modal_root && *scope.modal_root < scope.nodes.size()) modal_path = scope.nodes[*scope.modal_root].key_path;

  return InteractionLabel{
      .route = target ? names.route_name(*target) : names.plain_name("window"),
      .control = names.control_name_arc(surface_path, modal_path),
      .action = action,
      .priority = spec->priority,
  };
}

}  // namespace kelp::runtime::interaction
