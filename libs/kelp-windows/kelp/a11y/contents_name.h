#pragma once
// How a node that carries no name of its own is named by what it holds: a
// button, a link, a menu item, a check box or a radio button reads as the
// label and picture directly inside it. The tooling's dump prints that name
// and the desktop adapter serves it, so both say the same thing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelp/a11y/node.h"

namespace kelp::a11y::node {

// The node of an id, or null when the tree holds none.
using FindNode = std::function<const Node*(std::uint64_t)>;

bool named_by_contents(Role r);
// The texts that name a node from its children, in their order: the value of
// each label child and the name of each image child. Only direct children.
std::vector<std::string> contents_name(const Node& n, const FindNode& find);
// The node's own name; else, for a role named by its contents, those texts
// one space apart (none when there are none).
std::optional<std::string> name_or_contents(const Node& n, const FindNode& find);

}  // namespace kelp::a11y::node
