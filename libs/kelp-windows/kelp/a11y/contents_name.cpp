/*
 * Finds a node's name: its own comes first, and for a few roles the texts of its direct children
 * stand in, looked up by id through the caller's function.
 */
#include "kelp/a11y/contents_name.h"

namespace kelp::a11y::node {

bool named_by_contents(Role r) {
  return r == Role::link || r == Role::menu_item || r == Role::check_box || r == Role::radio_button ||
         r == Role::button;
}

std::vector<std::string> contents_name(const Node& n, const FindNode& find) {
  std::vector<std::string> out;
  for (const std::uint64_t id : n.children) {
    const Node* child = find(id);
    // An id the lookup does not know is skipped.
    if (child == nullptr) continue;
    if (child->role == Role::label && child->value) out.push_back(*child->value);
    if (child->role == Role::image && child->name) out.push_back(*child->name);
  }
  return out;
}

std::optional<std::string> name_or_contents(const Node& n, const FindNode& find) {
  if (n.name) return n.name;
  if (!named_by_contents(n.role)) return std::nullopt;
  const std::vector<std::string> texts = contents_name(n, find);
  if (texts.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& t : texts) {
    // "Save" and "file" give "Save file"; an empty first text adds no leading space.
    if (!joined.empty()) joined += ' ';
    joined += t;
  }
  return joined;
}

}  // namespace kelp::a11y::node
