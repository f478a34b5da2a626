#pragma once
// Small flat node lists for selection tests: texts, scopes and plain boxes
// with layout rectangles, seen through a hit view with nothing painted.

#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp/input/hit.h"
#include "kelp/window_state/painted.h"

namespace kelp::selection::testing {

struct NodeSpec {
  std::string key;
  std::optional<std::uint32_t> parent;
  std::optional<std::string> text;  // a selectable text
  commit::Rect rect;
  bool scope = false;
  bool hidden = false;
};

inline commit::FlatList make_nodes(const std::vector<NodeSpec>& specs) {
  commit::FlatList out;
  for (const NodeSpec& s : specs) {
    commit::FlatNode n;
    n.key_path = s.key;
    n.key = s.key.substr(s.key.rfind('/') + 1);
    n.parent = s.parent;
    n.rect = s.rect;
    n.selection_scope = s.scope;
    n.hidden = s.hidden;
    if (s.text) {
      el::TextBody body(*s.text);
      body.selectable = 1;
      n.text = el::Rc<el::TextBody>::make(std::move(body));
    }
    out.push_back(std::move(n));
  }
  return out;
}

struct Nodes {
  explicit Nodes(const std::vector<NodeSpec>& specs) : nodes(make_nodes(specs)) {}
  input::HitView view() const { return {.nodes = nodes, .painted = &painted}; }
  commit::FlatList nodes;
  window_state::PaintedInput painted;
};

}  // namespace kelp::selection::testing
