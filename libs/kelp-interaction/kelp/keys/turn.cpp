#include "kelp/keys/turn.h"

#include "kelp/commit/flat_node.h"
#include "kelp/keys/focus.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {

bool is_space(const el::KeyEvent& e) {
  const auto* t = std::get_if<el::TextKey>(&e.key);
  return t != nullptr && t->text == " ";
}

bool is_printable_text(const el::KeyEvent& e) {
  const auto* t = std::get_if<el::TextKey>(&e.key);
  return t != nullptr && t->text.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
}

const el::EditField* focused_field(const window_state::WindowState& rt) {
  if (!rt.focused_key) return nullptr;
  if (const std::optional<std::uint32_t> node = focus::focused_node(rt)) {
    if (rt.nodes[*node].edit) return rt.nodes[*node].edit.get();
  }
  const auto it = rt.input.retained_fields.find(*rt.focused_key);
  return it == rt.input.retained_fields.end() ? nullptr : &it->second;
}

const el::EditState& current_edit(window_state::WindowState& rt, const el::EditField& field) {
  if (!field.field_callbacks.binding) return field.state;
  return field.field_callbacks.binding(rt.handler_states());
}

const KeyTurn::Lookup& KeyTurn::current() {
  if (!lookup || lookup->key != rt.focused_key) {
    lookup = Lookup{.key = rt.focused_key, .node = focus::focused_node(rt), .field = focused_field(rt)};
  }
  return *lookup;
}

std::optional<std::uint32_t> KeyTurn::focused() { return current().node; }

const el::EditField* KeyTurn::field() { return current().field; }

}  // namespace kelp::keys
