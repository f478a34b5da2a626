#pragma once
// The accessibility tree as JSON for the tooling's tree document: one object
// per node, children nested in their parent, members in ascending byte order
// of their names, roles, states and actions as words, coordinates with one
// decimal. Level and position print counted from one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/value.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::dump {

struct Context {
  std::unordered_map<std::uint64_t, const node::Node*> nodes;  // a later node of an id replaces an earlier one
  std::uint64_t focus = tree::kRootId;
  bool text_runs = false;  // print text-run nodes
};

// The root's object; null when the root is not among the update's nodes.
json::Value write_accessibility(const tree::TreeUpdate& update, bool text_runs);
// One node's object with its printed children; none when it is not printed.
// `origin` is the translation of the scroll containers above it.
std::optional<json::Value> to_json(const Context& cx, std::uint64_t id, std::array<double, 2> origin, bool root);
// The texts that name a node from its children: label values and image names.
std::vector<std::string> contents_name(const Context& cx, const node::Node& node);

}  // namespace kelp::a11y::dump
