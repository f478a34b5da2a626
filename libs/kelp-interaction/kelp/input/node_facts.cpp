#include "kelp/input/node_facts.h"

#include <string>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"

namespace kelp::input::node_facts {

const el::ControlRecord& interaction_of(const commit::FlatNode& n) {
  static const el::ControlRecord none;
  return n.interaction ? *n.interaction : none;
}

bool bound_field(const commit::FlatNode& n) { return n.edit && n.edit->field_callbacks.binding; }

bool takes_keys(const commit::FlatNode& n) {
  const el::ControlRecord& c = interaction_of(n);
  return c.focusable != 0 || c.interactive != 0 || bound_field(n);
}

bool focus_candidate(const commit::FlatNode& n) { return interaction_of(n).focusable != 0 || bound_field(n); }

bool has_focus_entry(const commit::FlatNode& n) { return interaction_of(n).text.has_value(); }

const commit::FlatNode& node_at(std::span<const commit::FlatNode> nodes, std::uint32_t i) {
  if (i >= nodes.size()) {
    base::fatal("index out of bounds: the len is " + std::to_string(nodes.size()) + " but the index is " +
                std::to_string(i));
  }
  return nodes[i];
}

}  // namespace kelp::input::node_facts
